/*
 * Turns a stored finding into its sentence, its severity and its place in a sorted list. A
 * constructor packs ids and details into one string list, and m_idCount marks where the first
 * group ends. The sentence is put together on demand from the kind and the details, so a finding
 * costs no translation until it is shown or compared with a near twin. Equality and order work on
 * the stored strings.
 */
#include "checks/problem.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The context is the one that nameList in the checker uses too, so these sentences and its name
// lists are translated in one group.
QString text(const char *sentence)
{
    return QCoreApplication::translate("ProblemChecker", sentence);
}

} // namespace

Problem::Problem(Kind kind, std::initializer_list<QString> ids,
                 std::initializer_list<QString> details)
    : kind(kind)
    , m_idCount(int(ids.size()))
{
    // The ids have to go in first: detail(0) is simply the string at m_idCount.
    m_strings.reserve(qsizetype(ids.size() + details.size()));
    for (const QString &id : ids)
        m_strings.append(id);
    for (const QString &detail : details)
        m_strings.append(detail);
}

Problem::Problem(Kind kind, const QStringList &ids, std::initializer_list<QString> details)
    : kind(kind)
    , m_idCount(int(ids.size()))
{
    m_strings.reserve(ids.size() + qsizetype(details.size()));
    m_strings.append(ids);
    for (const QString &detail : details)
        m_strings.append(detail);
}

QString Problem::message() const
{
    const auto arg = [this](qsizetype n) { return detail(n); };
    switch (kind) {
    case Kind::DuplicateScriptId:
        return text("%1 characters share the script id %2.").arg(idCount()).arg(arg(0));
    case Kind::UnknownReference:
        // The arg overload with several strings fills all places in one pass, so a script id that
        // itself contains "%2" is left as it is.
        return text("%1 names %2 as %3, but no character has that id and it is not marked as "
                    "from outside.")
            .arg(arg(0), arg(1), arg(2));
    case Kind::InvalidDate:
        return text("The %1 date %2 of %3 does not exist in the game's calendar.")
            .arg(arg(0), arg(1), arg(2));
    case Kind::DeathBeforeBirth:
        return text("%1 dies on %2, before being born on %3.").arg(arg(0), arg(1), arg(2));
    case Kind::BornBeforeParent:
        return text("%1 is born before their %2 %3.").arg(arg(0), arg(1), arg(2));
    case Kind::BornAfterFatherDeath:
        return text("%1 is born more than a year after the death of their father %2.")
            .arg(arg(0), arg(1));
    case Kind::BornAfterMotherDeath:
        return text("%1 is born after the death of their mother %2.").arg(arg(0), arg(1));
    case Kind::OwnAncestor:
        // A single id is a record that is its own parent. A larger loop has one detail as well,
        // the list of names already joined.
        return idCount() == 1 ? text("%1 is their own ancestor.").arg(arg(0))
                              : text("%1 are their own ancestors.").arg(arg(0));
    case Kind::FemaleFather:
        return text("%1 has %2 as father, who is female.").arg(arg(0), arg(1));
    case Kind::MaleMother:
        return text("%1 has %2 as mother, who is not female.").arg(arg(0), arg(1));
    case Kind::TwoEducations:
        return text("%1 has more than one education trait: %2.").arg(arg(0), arg(1));
    case Kind::TwoCongenitalGrades:
        return text("%1 has more than one grade of %2: %3.").arg(arg(0), arg(1), arg(2));
    case Kind::MarriageAfterDeath:
        return text("%1 and %2 marry on %3, after %4.").arg(arg(0), arg(1), arg(2), arg(3));
    case Kind::UndatedMarriage:
        return text("The marriage of %1 and %2 has no date, because %3.")
            .arg(arg(0), arg(1), arg(2));
    case Kind::YoungParent:
        return text("%1 is born when their %2 %3 is younger than 14.").arg(arg(0), arg(1), arg(2));
    case Kind::OldAtDeath:
        return text("%1 dies at over 110 years of age.").arg(arg(0));
    case Kind::OldAlive:
        return text("%1 has no death date and is over 110 years old by the latest date in the "
                    "file.")
            .arg(arg(0));
    case Kind::EmptyName:
        return text("%1 has no name.").arg(arg(0));
    }
    return {};
}

Problem::Severity Problem::severityOf(Kind kind)
{
    // Rests on the order of the enumerators: a kind added before YoungParent becomes an error, one
    // added after it a warning.
    return kind < Kind::YoungParent ? Severity::Error : Severity::Warning;
}

bool operator<(const Problem &a, const Problem &b)
{
    if (a.severity() != b.severity())
        return a.severity() < b.severity();
    const bool sameIds = std::equal(a.idsBegin(), a.idsEnd(), b.idsBegin(), b.idsEnd());
    // A list that is the start of another comes first: the id "a" alone sorts before "a" with "b".
    if (!sameIds)
        return std::lexicographical_compare(a.idsBegin(), a.idsEnd(), b.idsBegin(), b.idsEnd());
    if (a.kind != b.kind)
        return a.kind < b.kind;
    // Only two problems of one kind about the same characters get this far.
    const bool sameDetails = std::equal(a.idsEnd(), a.m_strings.constData() + a.m_strings.size(),
                                        b.idsEnd(), b.m_strings.constData() + b.m_strings.size());
    // Building two sentences is the costly step, so it is left for details that differ. Equal
    // problems answer false, as std::sort requires.
    return !sameDetails && a.message() < b.message();
}
