/*
 * Feeds text to the digest four UTF-16 units per word, and fingerprints a record whose references
 * already stand as written.
 */
#include "scriptfile/charactersource.h"

#include <cstring>

namespace ReadDigest {

void Builder::add(QStringView text)
{
    // Going in first, the length tells a text from the same one with a zero unit appended.
    mix(quint64(text.size()) << 1 | 1);
    const char16_t *units = text.utf16();
    qsizetype left = text.size();
    for (; left >= 4; left -= 4, units += 4) {
        quint64 word;
        std::memcpy(&word, units, sizeof word);
        mix(word);
    }
    if (left > 0) {
        quint64 word = 0;
        std::memcpy(&word, units, size_t(left) * sizeof(char16_t));
        mix(word);
    }
}

} // namespace ReadDigest

ReadFingerprint fingerprintOf(const Character &read)
{
    return fingerprintOf(read,
                         [](const QString &reference) -> const QString & { return reference; });
}
