/*
 * Keeps the numbers and flags of the scrolling HUD and turns them into its texts and the width of
 * its progress bar. Each setter stores through one helper and emits changed() only for a new
 * value, so repeated progress reports cause no refresh. The texts are built on every call from the
 * current fields and language, which leaves nothing cached to go stale.
 */
#include "KivCapture/ScrollCapture/ScrollHUDModel.h"

#include <algorithm>

namespace ScrollHUDModelLocal {

// Stores before the caller emits, so that a slot connected to changed() already reads the new
// value.
template <typename T> bool assign(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace ScrollHUDModelLocal

void ScrollHUDModel::setHeightPx(int value)
{
    if (ScrollHUDModelLocal::assign(height, value))
        emit changed();
}

void ScrollHUDModel::setLimitPx(int value)
{
    if (ScrollHUDModelLocal::assign(limit, value))
        emit changed();
}

void ScrollHUDModel::setManual(bool value)
{
    if (ScrollHUDModelLocal::assign(byHand, value))
        emit changed();
}

void ScrollHUDModel::setReverse(bool value)
{
    if (ScrollHUDModelLocal::assign(upward, value))
        emit changed();
}

void ScrollHUDModel::setUnplaced(int value)
{
    if (ScrollHUDModelLocal::assign(unplacedFrames, value))
        emit changed();
}

QString ScrollHUDModel::heightText(int heightPx, AppLanguage language)
{
    const QString digits = QString::number(std::abs(heightPx));
    const QChar separator = language == AppLanguage::vi ? QLatin1Char(' ') : QLatin1Char(',');
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in 12345 the separator goes in at i = 2, with three
        // left. The test for i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return (heightPx < 0 ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" px");
}

double ScrollHUDModel::fillWidth(double barWidth, int heightPx, int limitPx)
{
    // For a bar 300 wide and a limit of 20000, a height of 5000 fills 75, while 100 would give 1.5
    // and is raised to 6. A limit of zero counts as 1 to avoid dividing by zero.
    const double fraction = std::min(1.0, static_cast<double>(heightPx) / std::max(1, limitPx));
    return std::max(6.0, barWidth * fraction);
}

QString ScrollHUDModel::title() const
{
    return Lang::pick(QStringLiteral("Scrolling… "), QStringLiteral("Đang cuộn… "))
        + heightText(height, Lang::shared().current());
}

QString ScrollHUDModel::subtitle() const
{
    // Has to come before the plain by-hand text, which would otherwise hide it.
    if (byHand && unplacedFrames >= tooFastFrames)
        return Lang::pick(QStringLiteral("Too fast — scroll back a little, then slower"),
            QStringLiteral("Nhanh quá — cuộn lại một chút rồi chậm hơn"));
    if (byHand)
        return Lang::pick(QStringLiteral("Scroll the page yourself, press Esc when done"),
            QStringLiteral("Hãy tự cuộn trang, xong thì bấm Esc"));
    return Lang::pick(
        QStringLiteral("Stops by itself at the end of the page"), QStringLiteral("Tự dừng khi hết trang"));
}
