#pragma once
// "Blow64": the text encoding the options window's test and the update check share with the
// earlier program's data. It is a compatibility routine and protects nothing: the key is known
// to every installation (a machine setting whose default is the historical key), ECB leaks
// equal blocks and the length is sent beside the text. Never use it to keep a secret.
//
// Encoding: the text without trailing blanks, padded with NULs to the next multiple of 8
// above its length, is encrypted block by block; before it goes one encrypted block holding
// the padded length as decimal text filled out with spaces. Trailing space bytes of the result
// are dropped and the rest is Base64. Decoding fills what is missing with spaces again.
#include "crypto/BlowfishEcb.h"

#include <QString>

namespace hal::app {

using crypto::BlowfishEcb;

class Blow64 {
public:
    explicit Blow64(const QByteArray& key) : m_cipher(key) {}

    // The first `size` characters of `text` (at most 1000), as Latin-1.
    QString encrypt(int size, const QString& text) const;
    // The text without trailing blanks and NULs; empty when `text` is no encoding of ours.
    QString decrypt(int size, const QString& text) const;

    // The program's encoder, keyed by the machine setting; the key schedule is made again only
    // when the setting has changed.
    static const Blow64& program();
    static QString keySettingName();
    static QByteArray defaultKey();

private:
    BlowfishEcb m_cipher;
};

}  // namespace hal::app
