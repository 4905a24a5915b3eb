#pragma once

#include <QString>
#include <QtGlobal>

// Scrambles short texts kept in settings files (the user name in Reraru.Ini) so that they
// are not readable at a glance. Each character is XORed with one byte of a pseudo-random
// stream that restarts from a fixed seed at every call, and written as three decimal
// digits. The stream is the 32-bit generator of the original Windows program, so texts
// scrambled there read back here and the other way round.
//
// Characters are 8-bit codes: a character up to U+00FF is its Latin-1 code; a character
// above U+00FF is scrambled as its UTF-8 bytes. Unscrambling turns each code back into its
// Latin-1 character, except that a well-formed UTF-8 sequence of a character above U+00FF
// becomes that character again, so every text round-trips unless it holds such a sequence
// spelled in Latin-1 characters (for example "Ä£", which reads back as "ģ").
QString ScrambleText(const QString &text);
QString UnscrambleText(const QString &text);

namespace cipher {

constexpr quint32 TextSeed = 61948;

// The key stream: state := state * 134775813 + 1 (mod 2^32); each key byte is
// state / 2^32 * 256 rounded to the nearest integer, halves to even (0 .. 256).
class KeyStream
{
public:
    explicit KeyStream(quint32 seed)
        : m_state(seed)
    {
    }
    int next();
    quint32 state() const { return m_state; }

private:
    quint32 m_state;
};

// Scrambling with any seed; ScrambleText and the settings-file scrambler use fixed ones.
QString scramble(const QString &text, quint32 seed);
// Groups of three digits; a trailing group of one or two characters is ignored, and a group
// that is not a number reuses the previous group's result (0 for the first).
QString unscramble(const QString &text, quint32 seed);

} // namespace cipher
