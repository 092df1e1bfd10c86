/*
 * A modal card for one operation kind's name, reused for new and renamed kinds. The caller first
 * calls prepareNew or prepareChange, which set the title, mode, kind id and field text, and then
 * runs the dialog. save trims the name, refuses it when empty, has the store check it for
 * duplicates, and writes it. It then reopens the store's kind list positioned on the written id
 * and accepts. A refusal or a failed write keeps the dialog open with focus back on the name.
 */
#include "books/kindeditwindow.h"

#include "books/kindsstore.h"
#include "db/dataset.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {

KindEditWindow::KindEditWindow(KindsStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(u"Form9"_s);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(u"Вид операции"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    auto *fields = new QFormLayout(group);
    m_name = new QLineEdit(group);
    m_name->setObjectName(u"Edit1"_s);
    m_name->setMaxLength(50);
    m_name->setMinimumWidth(280);
    fields->addRow(u"Операция"_s, m_name);
    layout->addWidget(group);

    auto *save = makeButton(u"Button1"_s, u"Записать"_s, this, ButtonRole::Default);
    auto *cancel = makeButton(u"Button2"_s, u"Отмена"_s, this);
    layout->addLayout(dialogButtons(save, cancel));

    connect(save, &QPushButton::clicked, this, &KindEditWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void KindEditWindow::prepareNew()
{
    setWindowTitle(u"Заведение нового вида операций"_s);
    m_mode = NewKind;
    // Zero until add() returns the new id; save starts its savedId from this value.
    m_kindId = 0;
    m_name->clear();
}

void KindEditWindow::prepareChange(int kindId, const QString &name)
{
    setWindowTitle(u"Изменение данных вида операции"_s);
    m_mode = ChangeKind;
    m_kindId = kindId;
    m_name->setText(name.trimmed());
}

void KindEditWindow::save()
{
    // Trimmed first, so a name of spaces only counts as empty.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        messages::error(this, u"Все поля должны быть заполнены!"_s);
        m_name->setFocus();
        return;
    }
    // Kept apart from the guarded result: a check the store refused has already been shown by
    // messages::passes. Either case keeps the dialog open.
    bool refused = false;
    // In change mode this stays the renamed kind's id, so the list locates the same row after the
    // write.
    int savedId = m_kindId;
    const bool written = guarded(this, [&] {
        if (m_mode == NewKind) {
            refused = !messages::passes(this, m_store.checkNewName(name));
            if (!refused)
                savedId = m_store.add(name);
        } else {
            refused = !messages::passes(this, m_store.checkRename(m_kindId, name));
            if (!refused)
                m_store.rename(m_kindId, name);
        }
    });
    if (!written || refused) {
        m_name->setFocus();
        return;
    }
    // The list shows the kind just written.
    guarded(this, [&] {
        Dataset &list = m_store.kinds();
        list.open();
        list.locate(u"id"_s, savedId);
    });
    accept();
}

bool KindEditWindow::event(QEvent *event)
{
    // Focus on every show, since the same dialog is reused for each new or changed kind.
    if (event->type() == QEvent::Show)
        m_name->setFocus();
    return QDialog::event(event);
}

} // namespace kordel
