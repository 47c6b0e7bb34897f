#pragma once

#include <QString>

// The system's string cipher: text to hexadecimal digits and back under a
// key of 16 printable ASCII characters. Codes 1..255 survive the round trip.
QString EncryptStr(const QString& text, const QString& key);

// The plain text, or the given text unchanged when it is not hexadecimal.
QString DecryptStr(const QString& text, const QString& key);

// The key installations share. It is read from the setting "CipherKey" (a
// string below cfgKeyGlobal under cfgRootConfig) so that an installation can
// set its own; without a valid setting it is BuiltInCipherKey.
QString CipherKey();
extern const char BuiltInCipherKey[17];
