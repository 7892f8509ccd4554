#pragma once

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

struct Character;

// The family links of a set of characters, reduced to what laying a tree out
// needs: who is whose father, mother and spouse, birth dates for ordering
// brothers and sisters, and the size of a token. Persons are numbered in the
// order they are added; links are stored by number.
//
// Links that make no sense are dropped as they come in: an id that names no
// person added so far, a person as its own parent or spouse, and a second
// link between the same two spouses.
class FamilyGraph
{
public:
    explicit FamilyGraph(QSizeF tokenSize = QSizeF(100, 50));

    // Builds the graph of the given records, links included.
    static FamilyGraph fromCharacters(const QList<Character *> &characters,
                                      QSizeF tokenSize = QSizeF(100, 50));

    // Adds a person, or returns the number of the one with this id.
    int addPerson(const QString &id, const QString &birth = QString());
    // Both ids may be empty (no such parent); replaces earlier parents.
    void setParents(const QString &child, const QString &father, const QString &mother);
    void addSpouses(const QString &first, const QString &second);

    int size() const { return int(persons.size()); }
    QSizeF tokenSize() const { return token; }

    int indexOf(const QString &id) const { return numbers.value(id, -1); }
    const QString &id(int person) const { return persons.at(person).id; }
    const QString &birth(int person) const { return persons.at(person).birth; }
    int father(int person) const { return persons.at(person).father; }
    int mother(int person) const { return persons.at(person).mother; }
    const QList<int> &spouses(int person) const { return persons.at(person).spouses; }
    const QList<int> &children(int person) const { return persons.at(person).children; }

    // True when a was born before b. Dates are "year.month.day" with any
    // part missing; an unknown date sorts after every known one.
    static bool bornBefore(const QString &a, const QString &b);
    // The same order as keys that compare as numbers.
    using BirthKey = std::array<long, 4>;
    static BirthKey birthKey(const QString &date);

private:
    struct Person
    {
        QString id;
        QString birth;
        int father = -1;
        int mother = -1;
        QList<int> spouses;
        QList<int> children;
    };

    void unlinkParent(int child, int parent);

    QSizeF token;
    QList<Person> persons;
    QHash<QString, int> numbers;
};

// The links of a graph copied side by side, for the layout passes that go
// over them for every person again and again: the children of person p are
// childList[childFirst[p]] up to childList[childFirst[p + 1]], and the same
// for spouses.
struct FamilyLinks
{
    explicit FamilyLinks(const FamilyGraph &graph);

    struct Span
    {
        const int *first;
        const int *last;
        const int *begin() const { return first; }
        const int *end() const { return last; }
    };
    int father(int person) const { return fatherOf[person]; }
    int mother(int person) const { return motherOf[person]; }
    Span children(int person) const
    {
        return {childList.data() + childFirst[person], childList.data() + childFirst[person + 1]};
    }
    Span spouses(int person) const
    {
        return {spouseList.data() + spouseFirst[person],
                spouseList.data() + spouseFirst[person + 1]};
    }

    std::vector<int> fatherOf, motherOf;
    std::vector<int> childFirst, childList, spouseFirst, spouseList;
};
