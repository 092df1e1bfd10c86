#pragma once

// Tab through a shown window as the user does and tell whether the focus
// moves in reading order: top to bottom, and left to right along a row.

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace kordel::test {

namespace focuschain {

// The control the focus belongs to: a date edit or a combo box rather than
// the line edit inside it.
inline QWidget *control(QWidget *focus)
{
    QWidget *w = focus;
    while (w && !w->isWindow()) {
        QWidget *parent = w->parentWidget();
        if (!parent || (parent->focusProxy() != w && w->focusProxy() != parent))
            break;
        w = parent;
    }
    return w;
}

inline QString name(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether `b` comes at or after `a` in reading order.  They are compared as
// the blocks they sit in under their nearest common parent, so that a group
// box is read as a whole before whatever stands to its right.  Controls
// whose blocks overlap vertically are on one row and read left to right;
// otherwise the lower one comes later.
inline bool readsAfter(QWidget *a, QWidget *b)
{
    QWidget *common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    if (!common || common == a || a->isAncestorOf(b) || b->isAncestorOf(a))
        return true;
    QWidget *blockA = a;
    while (blockA->parentWidget() != common)
        blockA = blockA->parentWidget();
    QWidget *blockB = b;
    while (blockB->parentWidget() != common)
        blockB = blockB->parentWidget();
    const QRect ra = blockA->geometry();
    const QRect rb = blockB->geometry();
    const bool oneRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
    return oneRow ? rb.left() >= ra.left() : rb.top() > ra.bottom();
}

} // namespace focuschain

// Presses Tab in the active window `window` from the control that has the
// focus until the focus comes back, and returns what is wrong with the way
// it went: empty when every step goes on in reading order, apart from the
// one step from the last control back to the first.  A grid is one stop:
// Tab leaves it rather than moving between its cells.
inline QString tabOrderFault(QWidget *window)
{
    QList<QPointer<QAbstractItemView>> cellTabbing;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (view->tabKeyNavigation()) {
            view->setTabKeyNavigation(false);
            cellTabbing << view;
        }
    }
    const auto restore = qScopeGuard([&] {
        for (const auto &view : std::as_const(cellTabbing))
            if (view)
                view->setTabKeyNavigation(true);
    });

    if (!window->focusWidget())
        QTest::keyClick(window, Qt::Key_Tab);
    QWidget *focus = window->focusWidget();
    if (!focus)
        return QStringLiteral("nothing in %1 takes the focus").arg(focuschain::name(window));

    QList<QWidget *> chain{focuschain::control(focus)};
    for (;;) {
        QWidget *from = chain.last();
        QWidget *to = from;
        // A date edit takes Tab from one of its fields to the next first.
        for (int press = 0; press < 8 && to == from; ++press) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            to = window->focusWidget() ? focuschain::control(window->focusWidget()) : nullptr;
        }
        if (!to)
            return QStringLiteral("Tab leaves %1 from %2")
                .arg(focuschain::name(window), focuschain::name(from));
        if (to == from && chain.size() > 1)
            return QStringLiteral("Tab stays in %1").arg(focuschain::name(from));
        if (to == chain.first() || to == from)
            break;
        if (chain.contains(to))
            return QStringLiteral("Tab goes round without coming back to %1")
                .arg(focuschain::name(chain.first()));
        chain << to;
        if (chain.size() > 500)
            return QStringLiteral("Tab never comes back to %1").arg(focuschain::name(chain.first()));
    }

    QStringList names;
    QStringList backwards;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QWidget *a = chain[i];
        QWidget *b = chain[(i + 1) % chain.size()];
        names << focuschain::name(a);
        if (chain.size() > 1 && !focuschain::readsAfter(a, b))
            backwards << focuschain::name(a) + QStringLiteral(" → ") + focuschain::name(b);
    }
    if (backwards.size() <= 1)
        return {};
    return QStringLiteral("%1: Tab goes back at %2 (order: %3)")
        .arg(focuschain::name(window), backwards.join(QStringLiteral(", ")),
             names.join(QStringLiteral(" → ")));
}

} // namespace kordel::test
