#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

namespace kordel {

// The answer of a store's rule: passed, or refused with the text the user is
// shown.  Stores return it; the window shows the refusal.
class Check
{
public:
    static Check passed() { return Check(); }
    static Check refused(QString message) { return Check(std::move(message)); }

    bool isPassed() const { return m_refusal.isEmpty(); }
    bool isRefused() const { return !m_refusal.isEmpty(); }
    // The refusal's text; empty when passed.
    const QString &message() const { return m_refusal; }

protected:
    Check() = default;
    explicit Check(QString refusal) : m_refusal(std::move(refusal)) {}

private:
    QString m_refusal;
};

// The answer of a write that gives something back (the new row's id, the
// saved record): a Check that carries the value when it passed.  A refusal
// converts from a plain Check, so a rule's refusal is returned as it is.
template <typename T> class Checked : public Check
{
public:
    static Checked passed(T value) { return Checked(std::move(value)); }
    static Checked refused(QString message) { return Checked(Check::refused(std::move(message))); }
    // A refused Check; a passed one without a value is a fault of the caller.
    Checked(const Check &refusal) : Check(refusal) { Q_ASSERT(refusal.isRefused()); }

    // The written value; meaningful only when passed.
    const T &value() const { return m_value; }

private:
    explicit Checked(T value) : m_value(std::move(value)) {}

    T m_value{};
};

} // namespace kordel
