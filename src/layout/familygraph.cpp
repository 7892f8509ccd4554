/*
 * Builds and edits the numbered family links that the layout reads. fromCharacters adds every
 * person before any link, because a link to an id not yet added is dropped. A parent link is held
 * twice, in the child's record and in the parent's children list, and setParents updates both
 * together. FamilyLinks takes a flat copy of the graph, so later edits to the graph do not reach
 * it.
 */
#include "layout/familygraph.h"

#include "characters/character.h"

#include <QStringView>

FamilyGraph::FamilyGraph(QSizeF tokenSize)
    : token(tokenSize)
{}

FamilyGraph FamilyGraph::fromCharacters(const QList<Character *> &characters, QSizeF tokenSize)
{
    FamilyGraph graph(tokenSize);
    graph.persons.reserve(characters.size());
    graph.numbers.reserve(characters.size());
    for (const Character *character : characters)
        graph.addPerson(character->id, character->birth);
    // For a repeated id the birth date of the first record stays, but the parents come from the
    // last one, since setParents replaces them.
    for (const Character *character : characters) {
        graph.setParents(character->id, character->fatherId, character->motherId);
        for (const QString &spouse : character->spouseIds)
            graph.addSpouses(character->id, spouse);
    }
    return graph;
}

int FamilyGraph::addPerson(const QString &id, const QString &birth)
{
    const auto found = numbers.constFind(id);
    if (found != numbers.constEnd())
        return found.value();
    const int number = size();
    Person person;
    person.id = id;
    person.birth = birth;
    persons.append(person);
    numbers.insert(id, number);
    return number;
}

void FamilyGraph::unlinkParent(int child, int parent)
{
    if (parent >= 0)
        persons[parent].children.removeOne(child);
}

void FamilyGraph::setParents(const QString &child, const QString &father, const QString &mother)
{
    const int kid = indexOf(child);
    if (kid < 0)
        return;
    int dad = father.isEmpty() ? -1 : indexOf(father);
    int mum = mother.isEmpty() ? -1 : indexOf(mother);
    if (dad == kid)
        dad = -1;
    if (mum == kid)
        mum = -1;
    // One person given as both parents counts as the father alone; otherwise the child would be
    // listed twice among that person's children.
    if (mum == dad)
        mum = -1;
    Person &person = persons[kid];
    // Unlinking first keeps a repeated call from listing the child twice.
    unlinkParent(kid, person.father);
    unlinkParent(kid, person.mother);
    person.father = dad;
    person.mother = mum;
    if (dad >= 0)
        persons[dad].children.append(kid);
    if (mum >= 0)
        persons[mum].children.append(kid);
}

void FamilyGraph::addSpouses(const QString &first, const QString &second)
{
    const int a = indexOf(first);
    const int b = indexOf(second);
    if (a < 0 || b < 0 || a == b || persons.at(a).spouses.contains(b))
        return;
    persons[a].spouses.append(b);
    persons[b].spouses.append(a);
}

FamilyGraph::BirthKey FamilyGraph::birthKey(const QString &date)
{
    // Unknown dates last; a missing part counts as 0, so "1066" comes
    // before "1066.3".
    BirthKey key{date.isEmpty() ? 1 : 0, 0, 0, 0};
    // Place 0 holds the unknown flag, so the parts fill places 1 to 3: "1066.3" gives {0, 1066, 3,
    // 0}. A piece that is not a number reads as 0.
    int part = 1;
    for (const QStringView piece : QStringView(date).split(u'.')) {
        if (part == 4)
            break;
        key[part++] = piece.toLong();
    }
    return key;
}

bool FamilyGraph::bornBefore(const QString &a, const QString &b)
{
    return birthKey(a) < birthKey(b);
}

FamilyLinks::FamilyLinks(const FamilyGraph &graph)
{
    const int n = graph.size();
    fatherOf.resize(n);
    motherOf.resize(n);
    // Holds one entry more than there are persons: two children for person 0 and none for person 1
    // give 0, 2, 2, so an empty span needs no special case.
    childFirst.assign(1, 0);
    spouseFirst.assign(1, 0);
    for (int person = 0; person < n; ++person) {
        fatherOf[person] = graph.father(person);
        motherOf[person] = graph.mother(person);
        const QList<int> &children = graph.children(person);
        childList.insert(childList.end(), children.begin(), children.end());
        childFirst.push_back(int(childList.size()));
        const QList<int> &spouses = graph.spouses(person);
        spouseList.insert(spouseList.end(), spouses.begin(), spouses.end());
        spouseFirst.push_back(int(spouseList.size()));
    }
}
