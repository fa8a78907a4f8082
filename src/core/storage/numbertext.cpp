#include "core/storage/numbertext.h"

#include <QLocale>

namespace mirevo::numbertext {

QString showNumber(double value)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QString text = japanese.toString(value, 'f', 3);
    const QString point = japanese.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A small negative value that rounds to nothing is nothing, not "-0".
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace mirevo::numbertext
