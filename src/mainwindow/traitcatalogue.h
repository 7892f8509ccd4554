#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The 109 trait buttons of the character sheet, one entry per button:
// X(key, page, row, column, tooltip). The key is the button's object name and
// the trait key recorded on a character; a null tooltip means none is set.
// The form, the catalogue below and the tests all read this one table.
// clang-format off
#define DYNAST_TRAIT_BUTTONS(X) \
    X(ambitious, Personality, 0, 0, "Ambitious") \
    X(arbitrary, Personality, 0, 1, "Arbitrary") \
    X(arrogant, Personality, 0, 2, "Arrogant") \
    X(brave, Personality, 0, 3, "Brave") \
    X(callous, Personality, 0, 4, "Callous") \
    X(calm, Personality, 0, 5, "Calm") \
    X(chaste, Personality, 1, 0, "Chaste") \
    X(compassionate, Personality, 1, 1, "Compassionate") \
    X(content, Personality, 1, 2, "Content") \
    X(craven, Personality, 1, 3, "Craven") \
    X(cynical, Personality, 1, 4, "Cynical") \
    X(deceitful, Personality, 1, 5, "Deceitful") \
    X(diligent, Personality, 2, 0, "Diligent") \
    X(eccentric, Personality, 2, 1, "Eccentric") \
    X(fickle, Personality, 2, 2, "Fickle") \
    X(forgiving, Personality, 2, 3, "Forgiving") \
    X(generous, Personality, 2, 4, "Generous") \
    X(gluttonous, Personality, 2, 5, "Gluttonous") \
    X(gregarious, Personality, 3, 0, "Gregarious") \
    X(honest, Personality, 3, 1, "Honest") \
    X(humble, Personality, 3, 2, "Humble") \
    X(impatient, Personality, 3, 3, "Impatient") \
    X(just, Personality, 3, 4, "Just") \
    X(lazy, Personality, 3, 5, "Lazy") \
    X(lustful, Personality, 4, 0, "Lustful") \
    X(paranoid, Personality, 4, 1, "Paranoid") \
    X(patient, Personality, 4, 2, "Patient") \
    X(sadistic, Personality, 4, 3, "Sadistic") \
    X(shy, Personality, 4, 4, "Shy") \
    X(stubborn, Personality, 4, 5, "Stubborn") \
    X(temperate, Personality, 5, 0, "Temperate") \
    X(trusting, Personality, 5, 1, "Trusting") \
    X(vengeful, Personality, 5, 2, "Vengeful") \
    X(wrathful, Personality, 5, 3, "Wrathful") \
    X(zealous, Personality, 5, 4, "Zealous") \
    X(greedy, Personality, 5, 5, "Greedy") \
    X(rude, Personality, 7, 1, "Rude") \
    X(authoritative, Personality, 7, 2, "Authoritative") \
    X(inquisitive, Personality, 7, 3, "Inquisitive") \
    X(bossy, Education, 0, 0, "Bossy") \
    X(curious, Education, 0, 2, "Curious") \
    X(pensive, Education, 0, 3, "Pensive") \
    X(rowdy, Education, 0, 4, "Rowdy") \
    X(charming, Education, 0, 5, "Charming") \
    X(d_e_1, Education, 1, 0, nullptr) \
    X(d_e_2, Education, 1, 2, nullptr) \
    X(d_e_3, Education, 1, 3, nullptr) \
    X(d_e_4, Education, 1, 4, nullptr) \
    X(d_e_5, Education, 1, 5, nullptr) \
    X(i_e_1, Education, 2, 0, nullptr) \
    X(i_e_2, Education, 2, 2, nullptr) \
    X(i_e_3, Education, 2, 3, "") \
    X(i_e_4, Education, 2, 4, nullptr) \
    X(i_e_5, Education, 2, 5, nullptr) \
    X(l_e_1, Education, 3, 0, nullptr) \
    X(l_e_2, Education, 3, 2, nullptr) \
    X(l_e_3, Education, 3, 3, nullptr) \
    X(l_e_4, Education, 3, 4, nullptr) \
    X(l_e_5, Education, 3, 5, nullptr) \
    X(m_e_1, Education, 4, 0, nullptr) \
    X(m_e_2, Education, 4, 2, nullptr) \
    X(m_e_3, Education, 4, 3, nullptr) \
    X(m_e_4, Education, 4, 4, nullptr) \
    X(m_e_5, Education, 4, 5, nullptr) \
    X(s_e_1, Education, 7, 0, nullptr) \
    X(s_e_2, Education, 7, 2, nullptr) \
    X(s_e_3, Education, 7, 3, nullptr) \
    X(s_e_4, Education, 7, 4, nullptr) \
    X(s_e_5, Education, 7, 5, nullptr) \
    X(e_m_p_1, Education, 8, 0, nullptr) \
    X(e_m_p_2, Education, 8, 2, nullptr) \
    X(e_m_p_3, Education, 8, 3, nullptr) \
    X(e_m_p_4, Education, 8, 4, nullptr) \
    X(e_m_p_5, Education, 8, 5, nullptr) \
    X(beauty_bad_3, Congenital, 0, 0, "Very ugly") \
    X(beauty_bad_2, Congenital, 0, 1, nullptr) \
    X(beauty_bad_1, Congenital, 0, 2, "") \
    X(beauty_good_1, Congenital, 0, 3, nullptr) \
    X(beauty_good_2, Congenital, 0, 4, nullptr) \
    X(beauty_good_3, Congenital, 0, 5, "Beautiful") \
    X(intellect_bad_3, Congenital, 1, 0, "Very dumb") \
    X(intellect_bad_2, Congenital, 1, 1, nullptr) \
    X(intellect_bad_1, Congenital, 1, 2, nullptr) \
    X(intellect_good_1, Congenital, 1, 3, nullptr) \
    X(intellect_good_2, Congenital, 1, 4, nullptr) \
    X(intellect_good_3, Congenital, 1, 5, "Genius") \
    X(physique_bad_3, Congenital, 2, 0, "Very weak") \
    X(physique_bad_2, Congenital, 2, 1, nullptr) \
    X(physique_bad_1, Congenital, 2, 2, nullptr) \
    X(physique_good_1, Congenital, 2, 3, nullptr) \
    X(physique_good_2, Congenital, 2, 4, nullptr) \
    X(physique_good_3, Congenital, 2, 5, "Herculean/Amazonian") \
    X(albino, Congenital, 3, 0, "Albino") \
    X(bleeder, Congenital, 3, 1, "Bleeder") \
    X(clubfooted, Congenital, 3, 2, "Clubfooted") \
    X(depressed_genetic, Congenital, 3, 3, "Melancholic") \
    X(dwarf, Congenital, 3, 4, "Dwarf") \
    X(fecund, Congenital, 3, 5, "Fecund") \
    X(giant, Congenital, 4, 0, "Giant") \
    X(hunchbacked, Congenital, 4, 1, "Hunchbacked") \
    X(infertile, Congenital, 4, 2, "Infertile") \
    X(lisping, Congenital, 4, 3, "Lisping") \
    X(lunatic_genetic, Congenital, 4, 4, "Lunatic") \
    X(possessed_genetic, Congenital, 4, 5, "Possessed") \
    X(pure_blooded, Congenital, 5, 0, "Pure-blooded") \
    X(scaly, Congenital, 5, 1, "Scaly") \
    X(spindly, Congenital, 5, 2, "Spindly") \
    X(stuttering, Congenital, 5, 3, "Stuttering") \
    X(wheezing, Congenital, 5, 4, "Wheezing")
// clang-format on

enum class TraitPage { Personality, Education, Congenital };

struct TraitEntry
{
    const char *key;
    TraitPage page;
    int row;
    int column;
    const char *toolTip;
};

namespace TraitCatalogue {

constexpr int count = 109;

// All entries in the order the buttons are created.
const TraitEntry *entries();

// Resource path of the button's picture, e.g.
// ":/traits/education traits/assets/education_martial_prowess_3.png".
QString imagePath(const TraitEntry &entry);

// 25 x 27 on the personality page and for the childhood traits, else 27 x 27.
QSize iconSize(const TraitEntry &entry);

// The style sheet every button of the page carries.
QString pageStyleSheet(TraitPage page);

// Whether the sheet has a button for the trait key.
bool hasButton(const QString &key);

// The keys of traits without a button, in their order.
QStringList withoutButton(const QStringList &traits);

} // namespace TraitCatalogue
