#pragma once

#include <QString>

// Numbered messages: table messages of Global-Prod, one text column per language
// ("message" + LanguageCode). The table is read once and kept in memory; ReloadMessages()
// reads it again. When the table cannot be read at all (no connection, a missing or damaged
// database, no such table), the English texts shipped with the program stand in for it, so
// that a box never shows a bare number; each lookup then tries the table again. A table
// without the user's language column raises DbError.

// The text of a message in the user's language; the number in decimal when no row has it.
// A row whose language cell is empty gives the empty text (no fall-back to English).
QString MessageText(int number);
// Text of 778 + " " + number + LF CR when the message exists, else text of 779 + LF CR.
QString MessageHeading(int number);
// The stored translation of an English text (matched ignoring case); the text itself
// when no row has it.
QString TranslateMessage(const QString &englishText);
// The same as MessageText and MessageHeading.
QString GetMessageText(int number);
QString GetMessageHeading(int number);

// Heading + text of the message, LF CR, the error's own text.
QString NumberedErrorText(int number, const QString &errorText);
// The numbered error box: NumberedErrorText in an information box captioned "Kestrum".
// When the message table itself cannot be read, the box shows the number and the error.
void ShowNumberedError(int number, const QString &errorText);
// A question built on a numbered message: its text alone, Yes and No, question icon,
// caption "Kestrum"; true on Yes.
bool AskNumberedQuestion(int number);

// Forgets the cached table; the next lookup reads it again.
void ReloadMessages();

// The English text shipped with the program (core/messages_en.tsv); the number in decimal
// when it has none.
QString EnglishMessageText(int number);

// LF followed by CR, the line break of the numbered boxes.
inline QString MessageLineBreak()
{
    return QStringLiteral("\n\r");
}
