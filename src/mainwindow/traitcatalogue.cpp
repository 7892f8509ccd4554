/*
 * Turns the header's button table into a constant array and derives each button's picture path,
 * icon size and style sheet from its entry. The form walks the array through entries() and passes
 * entries and pages back to the other functions, while hasButton() and withoutButton() search the
 * same array by key. Nothing here changes at run time.
 */
#include "mainwindow/traitcatalogue.h"

#include "characters/scriptwriter.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace TraitCatalogue {

namespace {

// Brave, for one, becomes {"brave", TraitPage::Personality, 0, 3, "Brave"}, with the comma that
// parts it from the next entry.
#define DYNAST_TRAIT_ENTRY(key, page, row, column, tip) {#key, TraitPage::page, row, column, tip},
constexpr TraitEntry catalogue[] = {DYNAST_TRAIT_BUTTONS(DYNAST_TRAIT_ENTRY)};
#undef DYNAST_TRAIT_ENTRY

// Callers get a bare pointer and stop at count: too high a count would send them past the end, too
// low a one would drop the last buttons.
static_assert(sizeof(catalogue) / sizeof(catalogue[0]) == count, "one entry per trait button");

QString folder(TraitPage page)
{
    switch (page) {
    case TraitPage::Personality:
        return QStringLiteral(":/traits/personality traits/assets/");
    case TraitPage::Education:
        return QStringLiteral(":/traits/education traits/assets/");
    case TraitPage::Congenital:
        break;
    }
    return QStringLiteral(":/traits/congenital traits/assets/");
}

} // namespace

// Entries must stay grouped by page in TraitPage order: setupTraitPages() walks them once, page by
// page, and one out of place would stop it short of those after it.
const TraitEntry *entries()
{
    return catalogue;
}

QString imagePath(const TraitEntry &entry)
{
    // The picture carries the long script name of the education short codes.
    return folder(entry.page) + ScriptWriter::traitName(QString::fromLatin1(entry.key)) +
           QStringLiteral(".png");
}

QSize iconSize(const TraitEntry &entry)
{
    // The row alone marks a childhood trait: bossy in row 0 gets 25 x 27, d_e_1 in row 1 gets 27 x
    // 27.
    const bool childhood = entry.page == TraitPage::Education && entry.row == 0;
    if (entry.page == TraitPage::Personality || childhood)
        return QSize(25, 27);
    return QSize(27, 27);
}

QString pageStyleSheet(TraitPage page)
{
    QStringList lines;
    switch (page) {
    case TraitPage::Personality:
    case TraitPage::Education:
        lines = {QStringLiteral("QPushButton {"),
                 QStringLiteral("background: transparent;"),
                 QStringLiteral("border: transparent;"),
                 QStringLiteral("}"),
                 QStringLiteral("QPushButton:checked {"),
                 QStringLiteral("background-color: rgb(255, 0, 255);"),
                 QStringLiteral("border-style: solid;"),
                 QStringLiteral("border-color: rgb(186, 186, 186);"),
                 QStringLiteral("border-width: 5px;"),
                 page == TraitPage::Personality ? QStringLiteral("border-radius: 5px;")
                                                : QStringLiteral("border-radius: 7px;"),
                 QStringLiteral("}")};
        break;
    // No background is set for the checked state, so the border alone marks a chosen button.
    case TraitPage::Congenital:
        lines = {QStringLiteral("QPushButton {"),
                 QStringLiteral("background: transparent;"),
                 QStringLiteral("border: transparent;"),
                 QStringLiteral("}"),
                 QStringLiteral("QPushButton:checked {"),
                 QStringLiteral("border-style: solid;"),
                 QStringLiteral("border-color: rgb(186, 186, 186);"),
                 QStringLiteral("border-width: 4px;"),
                 QStringLiteral("border-radius: 12px;"),
                 QStringLiteral("}")};
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

bool hasButton(const QString &key)
{
    // The match is exact and case-sensitive, against the short code: e_m_p_3 is found, the long
    // script name in its picture's path is not.
    return std::any_of(std::begin(catalogue), std::end(catalogue),
                       [&](const TraitEntry &entry) { return key == QLatin1String(entry.key); });
}

QStringList withoutButton(const QStringList &traits)
{
    // A key without a button that is listed twice stays twice.
    QStringList others;
    for (const QString &key : traits) {
        if (!hasButton(key))
            others.append(key);
    }
    return others;
}

} // namespace TraitCatalogue
