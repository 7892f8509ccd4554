/*
 * Derives the next free id from a model id that ends in a number. nextFileId() picks the model,
 * trying the active record first and then the records from last to first, and passes it to next()
 * with the script ids of the non-null records. next() takes ids apart with split(), finds the
 * greatest number under the model's prefix and counts up until an id is free.
 */
#include "characters/idpattern.h"

namespace IdPattern {

std::optional<Parts> split(QStringView id)
{
    qsizetype start = id.size();
    // isDigit() also accepts digits of other scripts; the second test keeps the run to '0' to '9'.
    while (start > 0 && id.at(start - 1).isDigit() && id.at(start - 1).unicode() < 128)
        --start;
    const qsizetype digits = id.size() - start;
    // Beyond 18 digits the number no longer fits.
    if (digits == 0 || digits > 18)
        return std::nullopt;
    Parts parts;
    parts.prefix = id.left(start).toString();
    parts.number = id.mid(start).toLongLong();
    parts.digits = digits;
    return parts;
}

QString next(const QString &model, const QStringList &ids,
             const std::function<bool(const QString &)> &taken)
{
    const std::optional<Parts> pattern = split(model);
    if (!pattern)
        return QString();
    qint64 greatest = pattern->number;
    qsizetype digits = pattern->digits;
    for (const QString &id : ids) {
        if (!id.startsWith(pattern->prefix))
            continue;
        const std::optional<Parts> parts = split(id);
        if (parts && parts->prefix == pattern->prefix && parts->number >= greatest) {
            // For an equal number the wider form wins: model "a_7" beside "a_007" gives 3 digits,
            // so "a_008" is next.
            digits = parts->number > greatest ? parts->digits : std::max(digits, parts->digits);
            greatest = parts->number;
        }
    }
    QString id;
    do {
        ++greatest;
        // The width is a minimum: "99" is followed by "100".
        id =
            pattern->prefix + QStringLiteral("%1").arg(greatest, int(digits), 10, QLatin1Char('0'));
    } while (ids.contains(id) || (taken && taken(id)));
    return id;
}

QString nextFileId(const QList<Character *> &records, const Character *active,
                   const CharacterMap &map)
{
    QString model;
    if (active && !active->fixedScriptId.isEmpty() && split(active->fixedScriptId))
        model = active->fixedScriptId;
    for (auto it = records.crbegin(); model.isEmpty() && it != records.crend(); ++it) {
        if (*it && !(*it)->fixedScriptId.isEmpty() && split((*it)->fixedScriptId))
            model = (*it)->fixedScriptId;
    }
    if (model.isEmpty())
        return QString();
    QStringList ids;
    ids.reserve(records.size());
    for (const Character *record : records) {
        if (record)
            ids.append(scriptId(*record));
    }
    return next(model, ids, [&](const QString &id) { return map.contains(id); });
}

} // namespace IdPattern
