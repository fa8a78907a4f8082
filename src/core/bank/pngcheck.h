#pragma once

#include <QByteArray>
#include <QString>

namespace mirevo {

// Why these bytes do not decode as a PNG image, in the bank tool's own words; empty when they do. The
// whole image is decoded by libpng, the decoder behind Qt's PNG reader that the study page shows figures
// with, so what passes here can be shown there. Nothing is printed: libpng's own messages are kept out
// of the learner's terminal.
QString pngProblem(const QByteArray &bytes);

} // namespace mirevo
