/*
 * Builds a family tree by simulating generations from a seeded random engine. History holds the
 * growing graph, the size limit and the engine, so every roll shifts all later ones. Founding
 * couples come first; then each pass turns the current couples into children, pairs those children
 * off, and hands the new pairs to the next pass. If the couples run out early, unlinked persons
 * fill the remaining places.
 */
#include "layout/samplefamilies.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <random>

namespace TreeLayout {

namespace {

struct Person
{
    int number;
    int dynasty;
    int year;
    bool female;
};

class History
{
public:
    History(int count, quint32 seed)
        : limit(count)
        , random(seed)
    {}

    bool full() const { return graph.size() >= limit; }
    // Takes the remainder of the raw engine output, which the C++ standard fixes, whereas the
    // results of its distributions vary between libraries. The result runs from 0 to sides - 1, so
    // sides must be positive.
    int roll(int sides) { return int(random() % quint32(sides)); }
    bool chance(int percent) { return roll(100) < percent; }

    // Does not check the limit: callers ask full() before each call. Returns a copy, since a
    // reference into people could dangle after the next append.
    Person add(int dynasty, int year, bool female)
    {
        const int number = graph.size();
        const QString id = QStringLiteral("p%1").arg(number);
        graph.addPerson(id,
                        QStringLiteral("%1.%2.%3").arg(year).arg(1 + roll(12)).arg(1 + roll(28)));
        people.append({number, dynasty, year, female});
        return people.last();
    }

    QString id(const Person &person) const { return graph.id(person.number); }

    void marry(const Person &a, const Person &b) { graph.addSpouses(id(a), id(b)); }

    FamilyGraph graph;
    QList<Person> people;

private:
    int limit;
    std::mt19937 random;
};

} // namespace

FamilyGraph sampleFamilies(int count, quint32 seed)
{
    History history(count, seed);
    // At least two, so that marriages between dynasties are possible; 600 persons give four.
    // Outsiders are numbered from there on, so none shares a founding dynasty's number.
    const int dynasties = std::max(2, count / 150);
    int outsiders = dynasties;

    // Couples of the generation about to have children: husband, wife.
    QList<std::pair<Person, Person>> couples;
    for (int dynasty = 0; dynasty < dynasties && !history.full(); ++dynasty) {
        const Person husband = history.add(dynasty, 1000 + history.roll(20), false);
        if (history.full())
            break;
        const Person wife = history.add(outsiders++, 1000 + history.roll(20), true);
        history.marry(husband, wife);
        couples.append({husband, wife});
    }

    QList<Person> leftFromBefore; // unmarried daughters of the last generation
    while (!history.full() && !couples.isEmpty()) {
        QList<Person> sons, daughters;
        for (const auto &[husband, wife] : std::as_const(couples)) {
            const int children = 1 + history.roll(4);
            // Counts from the younger parent: births in 1000 and 1010 give 1028 to 1035. Steps of
            // two years plus a roll of 0 or 1 keep the children's years strictly rising.
            const int born = std::max(husband.year, wife.year) + 18 + history.roll(8);
            for (int i = 0; i < children && !history.full(); ++i) {
                const bool female = history.chance(50);
                const Person child =
                    history.add(husband.dynasty, born + 2 * i + history.roll(2), female);
                // Now and then only the father is on record.
                const bool fatherOnly = history.chance(4);
                history.graph.setParents(history.id(child), history.id(husband),
                                         fatherOnly ? QString() : history.id(wife));
                (female ? daughters : sons).append(child);
            }
        }

        // Sons marry daughters of other dynasties; the rest marry outsiders,
        // or stay single.
        std::shuffle(daughters.begin(), daughters.end(), std::mt19937(history.roll(1 << 30)));
        QList<std::pair<Person, Person>> next;
        for (const Person &son : std::as_const(sons)) {
            if (history.full())
                break;
            int match = -1;
            if (!leftFromBefore.isEmpty() && history.chance(5)) {
                const Person older = leftFromBefore.takeLast();
                if (older.dynasty != son.dynasty) {
                    history.marry(son, older);
                    next.append({son, older});
                    continue;
                }
            }
            for (int i = 0; i < daughters.size() && i < 8; ++i) {
                if (daughters[i].dynasty != son.dynasty) {
                    match = i;
                    break;
                }
            }
            // With a match, 70% marry her, 21% an outsider and 9% stay single; without one, 70%
            // marry an outsider.
            if (match >= 0 && history.chance(70)) {
                const Person wife = daughters.takeAt(match);
                history.marry(son, wife);
                next.append({son, wife});
            } else if (history.chance(70)) {
                const Person wife = history.add(outsiders++, son.year + history.roll(5), true);
                history.marry(son, wife);
                next.append({son, wife});
            } else {
                continue;
            }
            // A second marriage, to a wife from outside.
            if (!history.full() && history.chance(10)) {
                // Starts a second couple with the same husband, so the next pass gives him
                // children by both wives.
                const Person second =
                    history.add(outsiders++, son.year + 10 + history.roll(10), true);
                history.marry(son, second);
                next.append({son, second});
            }
        }
        for (const Person &daughter : std::as_const(daughters)) {
            if (history.full())
                break;
            if (history.chance(40)) {
                // The husband takes the daughter's dynasty because children inherit their
                // father's, which carries her line on.
                const Person husband =
                    history.add(daughter.dynasty, daughter.year + history.roll(5), false);
                history.marry(husband, daughter);
                next.append({husband, daughter});
            }
        }
        leftFromBefore = daughters;
        couples = next;
    }
    // A small tree can run out of couples before it is full.
    while (!history.full())
        history.add(outsiders++, 1000, false);
    // With full() asked before every add, a positive count is met exactly.
    return history.graph;
}

} // namespace TreeLayout
