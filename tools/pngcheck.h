#pragma once

#include <QByteArray>
#include <QString>

namespace mirevo {

// Why these bytes do not decode as a PNG image; empty when they do. Uses Qt's own PNG decoder, the one
// the study page shows the figures with, so what passes here can be shown there.
QString pngProblem(const QByteArray &bytes);

} // namespace mirevo
