/*
 * Keeps two settings values as comma-separated text: the weights the memory model runs on and the
 * record of the last fit. Reading is all or nothing: a wrong number of parts or one unreadable
 * number drops the whole value, so memoryWeights() falls back to the defaults and lastFit() to
 * nullopt. storeFit() writes the record for every fit but the weights just for an adopted one, so
 * a rejected fit leaves the earlier weights in use.
 */
#include "core/review/memoryweights.h"

#include "core/settings/settings.h"

#include <QStringList>

namespace mirevo::review {

namespace {

const QString kWeightsName = QStringLiteral("memory_weights");
const QString kFitName = QStringLiteral("memory_fit");

} // namespace

QString weightsText(const memory::Weights &weights)
{
    QStringList parts;
    // 17 significant digits bring a double back unchanged from its text.
    for (double w : weights)
        parts << QString::number(w, 'g', 17);
    return parts.join(u',');
}

std::optional<memory::Weights> weightsFromText(const QString &text)
{
    const QStringList parts = text.split(u',');
    // An unset value reads as empty text, which splits into one empty part and fails here.
    if (parts.size() != memory::kWeightCount)
        return std::nullopt;
    memory::Weights w{};
    for (int i = 0; i < memory::kWeightCount; ++i) {
        bool ok = false;
        w[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!memory::withinBounds(w))
        return std::nullopt;
    return w;
}

memory::Weights memoryWeights(Database &db)
{
    return weightsFromText(settings::value(db, kWeightsName).toString()).value_or(memory::kDefaultWeights);
}

std::optional<FitRecord> lastFit(Database &db)
{
    const QStringList parts = settings::value(db, kFitName).toString().split(u',');
    if (parts.size() != 5)
        return std::nullopt;
    FitRecord r;
    bool ok[5];
    r.answers = parts[0].toInt(&ok[0]);
    r.heldOutAnswers = parts[1].toInt(&ok[1]);
    r.heldOutDefault = parts[2].toDouble(&ok[2]);
    r.heldOutFitted = parts[3].toDouble(&ok[3]);
    // Stored as 1 or 0; another non-zero integer also reads as adopted.
    r.adopted = parts[4].toInt(&ok[4]) != 0;
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    return r;
}

void storeFit(Database &db, const FitRecord &record, const memory::Weights &weights)
{
    settings::setValue(db, kFitName,
                       QStringLiteral("%1,%2,%3,%4,%5")
                           .arg(record.answers)
                           .arg(record.heldOutAnswers)
                           .arg(record.heldOutDefault, 0, 'g', 17)
                           .arg(record.heldOutFitted, 0, 'g', 17)
                           .arg(record.adopted ? 1 : 0));
    if (record.adopted)
        settings::setValue(db, kWeightsName, weightsText(weights));
}

} // namespace mirevo::review
