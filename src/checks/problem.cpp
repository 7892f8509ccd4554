#include "checks/problem.h"

Problem::Severity Problem::severityOf(Kind kind)
{
    return kind < Kind::DotInScriptId ? Severity::Error : Severity::Warning;
}

bool operator<(const Problem &a, const Problem &b)
{
    if (a.severity() != b.severity())
        return a.severity() < b.severity();
    if (a.characterIds != b.characterIds)
        return a.characterIds < b.characterIds;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.message < b.message;
}
