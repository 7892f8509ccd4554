// Cost of the problem checks on a large generated family: one full check,
// and single edits rechecked incrementally.
//
//   build/bench/bench_checks [--quick]
//
// DYNAST_BENCH_QUICK=1 is the same as --quick (fewer runs, same sheet);
// DYNAST_BENCH_SIZE=N checks N characters instead of 10,000.
//
// Prints one line per figure: median and worst in milliseconds, against the
// budget (100 ms for the full check, 1 ms for one edit).

#include "checks/problemchecker.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Holds the generated characters together with the lookups the edits need, so that a parent, a man
// of a given generation or a line of descent is found without searching all the records.
struct Family
{
    CharacterMap map;
    // Owns the characters; every other container holds plain pointers or ids. Growing the vector
    // moves the unique_ptrs but not the characters, so those pointers stay valid when add() is
    // called later during the edits.
    std::vector<std::unique_ptr<Character>> records;
    std::vector<Character *> parents;              // everyone with children
    std::vector<std::vector<Character *>> fathers; // by generation
    // The value is an index into fathers: 0 for founding men, 1 for their children. Founding women
    // have no entry, as only the ids of fathers are looked up.
    QHash<QString, int> generation;
    QHash<QString, std::vector<Character *>> childrenOf;
    QHash<QString, qint32> nextIndex;
    // The fixed seed makes a given size produce the same family on each run, so figures can be
    // compared.
    QRandomGenerator random{19};

    // Registers the new character in map and records only. The caller sets the parents and fills
    // generation, childrenOf and parents where they are wanted.
    Character *add(const QString &dynasty, bool female, int year)
    {
        auto record = std::make_unique<Character>();
        record->dynasty = dynasty;
        // A dynasty seen for the first time starts at 0 in the hash, so its first member gets
        // index 1.
        record->index = ++nextIndex[dynasty];
        // The id is taken once, after dynasty and index are set. Later edits to either leave it
        // alone, so the key in map and the links from relatives still hold.
        record->id = scriptId(*record);
        record->name = QStringLiteral("Name%1").arg(records.size());
        record->sex = female ? QStringLiteral("female") : QString();
        record->culture = QStringLiteral("french");
        record->religion = QStringLiteral("catholic");
        // The upper bounds are exclusive: months run from 1 to 12 and days from 1 to 28, so the
        // date exists in every month.
        record->birth = QStringLiteral("%1.%2.%3")
                            .arg(year)
                            .arg(random.bounded(1, 13))
                            .arg(random.bounded(1, 29));
        record->traits = {QStringLiteral("brave"), QStringLiteral("d_e_3")};
        Character *raw = record.get();
        map.insert(raw->id, raw);
        records.push_back(std::move(record));
        return raw;
    }

    static int year(const Character *character)
    {
        return character->birth.section('.', 0, 0).toInt();
    }

    // Writes the link on both sides; a caller that rechecks must name both ids.
    static void marry(Character *a, Character *b)
    {
        a->spouseIds.append(b->id);
        b->spouseIds.append(a->id);
    }
};

// Generations of couples in 100 dynasties, each couple with one to four
// children who marry into other families. Everyone but the youngest
// generation has a death date; a few records carry slips.
std::unique_ptr<Family> makeFamily(int count)
{
    auto family = std::make_unique<Family>();
    QRandomGenerator &random = family->random;
    const auto dynasty = [&] { return QStringLiteral("dyn%1").arg(random.bounded(100)); };

    std::vector<std::pair<Character *, Character *>> couples;
    // A twentieth of the characters are founders, so 10,000 start from 500 people in 250 couples.
    // The minimum of 2 gives even a tiny count one couple.
    const int founders = std::max(2, count / 20);
    for (int i = 0; i + 1 < founders; i += 2) {
        Character *man = family->add(dynasty(), false, 1000 + random.bounded(10));
        Character *woman = family->add(dynasty(), true, 1000 + random.bounded(10));
        family->generation.insert(man->id, 0);
        Family::marry(man, woman);
        couples.emplace_back(man, woman);
    }
    // Each pass turns the couples of one generation into parents. It also stops when no couple can
    // be formed, for instance when only sons were born, so the family may end up smaller than
    // count.
    while (int(family->records.size()) < count && !couples.empty()) {
        std::vector<Character *> sons, daughters;
        // Added before the children are made, so that fathers.size() is already the generation
        // number of the children: 1 while the founders' children are born.
        family->fathers.emplace_back();
        for (const auto &[father, mother] : couples) {
            family->fathers.back().push_back(father);
            const int children = random.bounded(1, 5);
            // Counted from the younger parent: with births in 1003 and 1008 the children are born
            // from 1028 to 1042.
            const int from = std::max(Family::year(father), Family::year(mother)) + 20;
            for (int i = 0; i < children && int(family->records.size()) < count; ++i) {
                const bool female = random.bounded(2);
                Character *child = family->add(father->dynasty, female, from + random.bounded(15));
                child->fatherId = father->id;
                child->motherId = mother->id;
                (female ? daughters : sons).push_back(child);
                family->generation.insert(child->id, int(family->fathers.size()));
                family->childrenOf[father->id].push_back(child);
                family->childrenOf[mother->id].push_back(child);
            }
            family->parents.push_back(father);
            family->parents.push_back(mother);
            father->death = QStringLiteral("%1.6.1").arg(Family::year(father) + 60);
            mother->death = QStringLiteral("%1.6.1").arg(Family::year(mother) + 65);
        }
        // Sons and daughters were collected couple by couple, so pairing them in that order would
        // often marry brother to sister. Shuffling one list is enough to mix the families.
        std::shuffle(daughters.begin(), daughters.end(), random);
        couples.clear();
        // Whoever is left over in the longer list stays unmarried and has no children.
        for (size_t i = 0; i < std::min(sons.size(), daughters.size()); ++i) {
            Family::marry(sons[i], daughters[i]);
            couples.emplace_back(sons[i], daughters[i]);
        }
    }
    // The slips come last because children's birth years are derived from their parents'. As 97
    // leaves a remainder of 1 when divided by 4, records 0, 97, 194 and 291 get the four kinds in
    // turn.
    for (size_t i = 0; i < family->records.size(); i += 97) {
        Character *record = family->records[i].get();
        switch (i % 4) {
        case 0:
            record->birth = QStringLiteral("1066.2.29");
            break;
        case 1:
            record->name.clear();
            break;
        case 2:
            record->traits.append(QStringLiteral("i_e_1"));
            break;
        default:
            record->spouseIds.append(QStringLiteral("nobody_1"));
            break;
        }
    }
    return family;
}

using Figure = Bench::Timing;

Figure measure(int runs, const std::function<void()> &operation)
{
    return Bench::time(runs, operation);
}

// Only the median is held against the budget. A slow worst run is printed but not marked, and a
// mark does not change the exit code.
void print(const char *what, const Figure &figure, double budget)
{
    std::printf("%-44s median %8.3f ms   worst %8.3f ms   budget %6.1f ms%s\n", what, figure.median,
                figure.worst, budget, figure.median > budget ? "   OVER BUDGET" : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick =
        qEnvironmentVariableIsSet("DYNAST_BENCH_QUICK") || app.arguments().contains("--quick");
    const int size = qEnvironmentVariableIsSet("DYNAST_BENCH_SIZE")
                         ? qEnvironmentVariableIntValue("DYNAST_BENCH_SIZE")
                         : 10000;
    const int fullRuns = quick ? 3 : 21;
    const int editRuns = quick ? 20 : 500;

    std::unique_ptr<Family> family = makeFamily(size);
    ProblemChecker checker(family->map);
    // Shows the number of characters really made, which can be below the size asked for.
    print(qPrintable(QStringLiteral("full check, %1 characters").arg(family->records.size())),
          measure(fullRuns, [&] { checker.checkAll(); }), 100);
    std::printf("%d errors, %d warnings\n", checker.errorCount(), checker.warningCount());

    // Separate from the family's generator, so the choice of records to edit does not depend on
    // how many numbers building the family used up.
    QRandomGenerator random(7);
    const auto anyone = [&] {
        return family->records[random.bounded(int(family->records.size()))].get();
    };
    const auto aParent = [&] {
        return family->parents[random.bounded(int(family->parents.size()))];
    };

    print("edit: name",
          measure(editRuns,
                  [&] {
                      Character *record = anyone();
                      // Clears a name or fills an empty one, so the recheck meets problems that
                      // appear as well as problems that go away.
                      record->name = record->name.isEmpty() ? QStringLiteral("Hugh") : QString();
                      checker.recheck({record->id});
                  }),
          1);
    print("edit: birth of a parent",
          measure(editRuns,
                  [&] {
                      Character *record = aParent();
                      // Moves the year on by one each time the parent is picked: 1005.7.9 becomes
                      // 1006.3.3, then 1007.3.3.
                      record->birth = QStringLiteral("%1.3.3").arg(Family::year(record) + 1);
                      checker.recheck({record->id});
                  }),
          1);
    print("edit: dynasty of a parent",
          measure(editRuns,
                  [&] {
                      Character *record = aParent();
                      record->dynasty = QStringLiteral("dyn%1").arg(random.bounded(100));
                      checker.recheck({record->id});
                  }),
          1);
    print("edit: index to a taken one",
          measure(editRuns,
                  [&] {
                      Character *record = anyone();
                      // Draws 1 to 49. Indexes were handed out from 1 upwards in each dynasty, so
                      // in a large family the number is likely to be in use.
                      record->index = random.bounded(1, 50);
                      checker.recheck({record->id});
                  }),
          1);
    // Another man of the same generation, as when a slip is corrected.
    print("edit: new father (ancestors walked)",
          measure(editRuns,
                  [&] {
                      Character *record = anyone();
                      // Founders have no father to replace, so the draw is repeated until someone
                      // with one turns up.
                      while (record->fatherId.isEmpty())
                          record = anyone();
                      // Staying in the old father's generation keeps the new father from being a
                      // descendant of the record, so this edit makes no loop.
                      const auto &men = family->fathers[family->generation.value(record->fatherId)];
                      record->fatherId = men[random.bounded(int(men.size()))]->id;
                      checker.recheck({record->id});
                  }),
          1);
    print("edit: marriage",
          measure(editRuns,
                  [&] {
                      Character *a = anyone();
                      Character *b = anyone();
                      Family::marry(a, b);
                      checker.recheck({a->id, b->id});
                  }),
          1);
    print("edit: add a child",
          measure(editRuns,
                  [&] {
                      Character *father = aParent();
                      Character *child =
                          family->add(father->dynasty, false, Family::year(father) + 25);
                      child->fatherId = father->id;
                      checker.recheck({child->id});
                  }),
          1);
    std::printf("%d errors, %d warnings after the edits\n", checker.errorCount(),
                checker.warningCount());

    // A founder made the son of a descendant in the youngest generation, and
    // the link taken back: two edits, a loop through a whole line of descent.
    Character *founder = nullptr;
    // Declared outside the operation because the length of the last loop is printed after the
    // timing.
    int loopLength = 0;
    print("edit: close and reopen a loop (two edits)",
          measure(
              quick ? 3 : 20,
              [&] {
                  // Founding men have no father, and the new father edit passes over such records,
                  // so clearing fatherId below restores the founder exactly.
                  founder =
                      family->fathers.front()[random.bounded(int(family->fathers.front().size()))];
                  Character *descendant = founder;
                  loopLength = 1;
                  // Each step goes down one generation of the family as generated, so the walk
                  // ends. Testing with contains() keeps the lookup below from adding an empty
                  // list. A founder, child and grandchild count as 3.
                  while (family->childrenOf.contains(descendant->id)) {
                      const auto &children = family->childrenOf[descendant->id];
                      descendant = children[random.bounded(int(children.size()))];
                      ++loopLength;
                  }
                  founder->fatherId = descendant->id;
                  checker.recheck({founder->id});
                  founder->fatherId.clear();
                  checker.recheck({founder->id});
              }),
          2);
    std::printf("(the last loop ran through %d characters)\n", loopLength);

    const int count = checker.errorCount() + checker.warningCount();
    // Has no budget, so it is printed by a line of its own rather than by print().
    const Figure list = measure(quick ? 3 : 51, [&] { (void)checker.problems(); });
    std::printf("problems() list of %-5d                      median %8.3f ms   worst %8.3f ms\n",
                count, list.median, list.worst);
    return 0;
}
