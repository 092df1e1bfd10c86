/*
 * Fixed-point decimal arithmetic on a 128-bit count of units and a scale, which is the number of
 * digits after the point: 12.34 is 1234 units at scale 2. Parsing reads text into units. Addition,
 * subtraction and comparison first bring both sides to a common scale with withScale, and every
 * reduction in scale rounds through divRound, half away from zero. Text output builds the digits
 * from the units and places the point according to the scale.
 */
#include "db/decimal.h"

#include <QVarLengthArray>
#include <limits>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// parse drops fraction digits beyond this scale, and multiplication rounds its product back to it.
constexpr int kMaxScale = 18;

constexpr __int128 pow10(int n)
{
    __int128 result = 1;
    while (n-- > 0)
        result *= 10;
    return result;
}

// More digits than any amount has; checked on every digit parsed, so known
// before the program runs.
constexpr __int128 kMaxUnits = pow10(30);

// Integer division rounded half away from zero.
__int128 divRound(__int128 a, __int128 b)
{
    const bool negative = (a < 0) != (b < 0);
    const __int128 ua = a < 0 ? -a : a;
    const __int128 ub = b < 0 ? -b : b;
    __int128 q = ua / ub;
    // For example, 7/2 gives q 3 with remainder 1; since 1*2 >= 2, it rounds up to 4. Likewise
    // -7/2 gives -4, and 5/3 gives 2 because 2*2 >= 3.
    if ((ua % ub) * 2 >= ub)
        ++q;
    return negative ? -q : q;
}

} // namespace

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    __int128 units = 0;
    int scale = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // A point and a comma both count as the separator, and a second separator of either kind
        // rejects the text, so "1.000,5" does not parse.
        if (c == u'.' || c == u',') {
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
        } else if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            if (seenSeparator) {
                // Fraction digits past the eighteenth are dropped without rounding.
                if (scale == kMaxScale)
                    continue; // digits beyond what any amount needs
                ++scale;
            }
            units = units * 10 + (c.unicode() - u'0');
            // The check runs after each digit, so units never exceed 10^30 before the next
            // multiplication by ten, which keeps the value within __int128.
            if (units > kMaxUnits)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign, or a lone separator, has no digit and is rejected.
    if (!seenDigit)
        return std::nullopt;
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integer types convert exactly, without a round trip through text.
        return fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // A double is written with ten decimals and parsed, so 0.1 becomes 1000000000 units at
        // scale 10.
        return parse(QString::number(value.toDouble(), 'f', 10)).value_or(Decimal()).normalizedForDouble();
    default:
        // Text that does not parse, as well as a null value, gives a default Decimal rather than
        // an error.
        return parse(value.toString()).value_or(Decimal());
    }
}

Decimal Decimal::normalizedForDouble() const
{
    // 15 significant digits is what a double carries; beyond is noise.
    return rounded(10);
}

Decimal Decimal::withScale(int scale) const
{
    if (scale == m_scale)
        return *this;
    if (scale > m_scale)
        return Decimal(m_units * pow10(scale - m_scale), scale);
    // Widening multiplies exactly, while narrowing rounds: 1.25 (125 at scale 2) taken to scale 1
    // is divRound(125, 10) = 13, that is 1.3.
    return Decimal(divRound(m_units, pow10(m_scale - scale)), scale);
}

Decimal Decimal::rounded(int scale) const
{
    // rounded never adds digits: a scale at or above the current one returns the value unchanged.
    return scale >= m_scale ? *this : withScale(scale);
}

Decimal Decimal::divide(const Decimal &a, const Decimal &b, int scale)
{
    Q_ASSERT(!b.isZero());
    // a/b = (ua / 10^sa) / (ub / 10^sb); scaled to 10^scale.
    const int shift = scale + b.m_scale - a.m_scale;
    __int128 numerator = a.m_units;
    __int128 denominator = b.m_units;
    if (shift >= 0)
        numerator *= pow10(shift);
    else
        denominator *= pow10(-shift);
    return Decimal(divRound(numerator, denominator), scale);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return Decimal(withScale(scale).m_units + other.withScale(scale).m_units, scale);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return Decimal(withScale(scale).m_units - other.withScale(scale).m_units, scale);
}

Decimal Decimal::operator*(const Decimal &other) const
{
    // Scales add in a product: 1.5 × 0.25 is 15 × 25 = 375 at scale 3, that is 0.375. A product
    // scale above eighteen is rounded back to eighteen.
    Decimal product(m_units * other.m_units, m_scale + other.m_scale);
    return product.m_scale > kMaxScale ? product.withScale(kMaxScale) : product;
}

std::strong_ordering Decimal::operator<=>(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const __int128 a = withScale(scale).m_units;
    const __int128 b = other.withScale(scale).m_units;
    // Both sides are compared at a common scale, so 1.5 and 1.50 are equal.
    return a < b   ? std::strong_ordering::less
           : a > b ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

double Decimal::toDouble() const
{
    // The conversion goes through the trimmed text, so the double is parsed from the same digits
    // that toString shows.
    return toString().toDouble();
}

QString Decimal::toString(int decimals) const
{
    // When decimals is below the current scale, the value is rounded half away from zero.
    const Decimal d = withScale(decimals);
    const bool negative = d.m_units < 0;
    auto u = static_cast<unsigned __int128>(negative ? -d.m_units : d.m_units);
    // The digits from the last; 64 bits hold every amount a factory has, and
    // dividing them is many times cheaper than dividing 128.
    QVarLengthArray<char16_t, 64> digits;
    if (u <= std::numeric_limits<quint64>::max()) {
        auto v = quint64(u);
        do {
            digits.append(char16_t(u'0' + v % 10));
            v /= 10;
        } while (v > 0);
    } else {
        do {
            digits.append(char16_t(u'0' + int(u % 10)));
            u /= 10;
        } while (u > 0);
    }
    // Zeros are padded so at least one digit comes before the point: 5 units at scale 2 give the
    // digits 5, 0, 0, which read backwards as "0.05".
    while (digits.size() <= decimals)
        digits.append(u'0');
    QString text;
    text.reserve(digits.size() + 2);
    if (negative)
        text += u'-';
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        text += QChar(digits[i]);
        // i counts from the last digit, so the point goes right after the digit that has exactly
        // decimals digits after it.
        if (i == decimals && decimals > 0)
            text += u'.';
    }
    return text;
}

QString Decimal::toString() const
{
    QString text = toString(m_scale);
    if (m_scale > 0) {
        // Trailing fraction zeros are removed, and then a bare point: 1.500 shows as "1.5" and
        // 2.00 as "2".
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

} // namespace kordel
