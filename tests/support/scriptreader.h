#pragma once

#include <QList>
#include <QString>

// A strict reader of the brace-and-equals script syntax, for checking what
// the writer produces: "key = value" and "key = { ... }" (nested), bare tokens,
// quoted strings with \" and \\ escapes, and # comments to the end of a line.
// It splits words where the game's readers do: a bare word ends at white
// space, '"', '#', braces, ';' and the operator characters '=', '!', '<', '>'
// and '?'. A ';' between entries is skipped as those readers skip it; any
// operator but '=' (such as "<", ">=", "!=", "?=") is an error, because the
// writer never means one.
namespace ScriptReader {

struct Entry
{
    QString key;
    QString value; // empty for a block
    bool valueQuoted = false;
    bool isBlock = false;
    QList<Entry> children; // the entries of a block, in order
};

struct Result
{
    QList<Entry> entries;
    QString error; // empty when the whole text was read
    bool ok() const { return error.isEmpty(); }
};

Result read(const QString &text);

// The first entry with this key among entries, or null.
const Entry *child(const QList<Entry> &entries, const QString &key);

} // namespace ScriptReader
