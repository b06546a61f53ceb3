#pragma once
// The security transfer file: every user, group, application and item name and access row of
// one installation, for adding to another's. A file of 1025-byte records: a type byte and 1024
// bytes of data whose used part is enciphered with Blowfish under the installation's transfer
// key. The last 32 bytes of every record's data seal the record (HMAC-SHA256 under a key made
// from the same transfer key), so a file from an installation with another key, or a damaged
// record, is recognised instead of being read as garbage rights.
//
// Passwords travel as the hashes the operators table keeps; nothing here can give a password
// back.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace hal::security {

inline constexpr int TransferRecordSize = 1025;
inline constexpr int TransferDataSize = 1024;
inline constexpr int TransferSealSize = 32;

enum TransferType : unsigned char {
    TransferHeader = 0,
    TransferNameRow = 1,
    TransferOperatorRow = 2,
    TransferAccessRow = 4
};

// How many data bytes of each record type are enciphered.
int transferUsedBytes(int type);

struct NameRow {
    int app = 0;
    QString name;  // plain, as the host gave it (upper case)
    int item = 0;
};

struct OperatorFileRow {
    QString login;  // plain
    QString firstName;
    QString surname;
    QString password;        // hash
    QString passwordNoCase;  // hash of the upper-cased password
    int number = 0;
    int userGroup = 0;
    int lastPasswordChange = 0;
    int hook1 = 0;
    QString hook2;
};

struct AccessRow {
    int app = 0;
    int op = 0;
    int item = 0;
    int access = 0;
    int moreAccess = 0;
    int evenMoreAccess = 0;
};

// The machine setting holding the transfer key, and its built-in default. Installations that
// exchange files must hold the same key.
QString transferKeySettingName();
QByteArray defaultTransferKey();
QByteArray transferKey();

// Enciphers and seals records, and opens them again. Any key length will do: the cipher and
// seal keys are derived from it.
class TransferCodec {
public:
    explicit TransferCodec(const QByteArray& key);

    // One whole record; `data` is padded with spaces (or cut) to the record's data size.
    QByteArray seal(int type, const QByteArray& data) const;
    // The record's deciphered data, or nothing when its seal does not match.
    std::optional<QByteArray> open(const QByteArray& record) const;

private:
    QByteArray m_cipherKey;
    QByteArray m_sealKey;
};

QByteArray encodeName(const NameRow& row);
QByteArray encodeOperator(const OperatorFileRow& row);
QByteArray encodeAccess(const AccessRow& row);

// What a transfer file holds once read.
struct TransferContents {
    bool headerValid = false;  // a sealed header record of this installation's key comes first
    int records = 0;           // whole or partial records in the file
    int damaged = 0;           // records passed over: broken seal, unknown type, cut short
    std::vector<NameRow> names;
    std::vector<OperatorFileRow> operators;
    std::vector<AccessRow> access;
};
TransferContents readTransfer(const QByteArray& file, const TransferCodec& codec);

// The whole transfer file of the current tables: the header, then every access row, name row
// and operator record in each table's record order. Caller holds the library lock.
struct TransferFile {
    bool ok = false;
    QByteArray bytes;
};
TransferFile buildTransfer(const TransferCodec& codec);

// Adds what the file holds to the tables. Applications and items are matched by name, so rows
// land on this installation's numbers; an operator whose login or name is already here is
// passed over with its rows; an operator number in use here is replaced by a free one, and
// the rows and group memberships that name it follow. Any add that fails is passed over.
struct ImportResult {
    int added = 0;
    int passedOver = 0;
};
// `step` is called once for every row handled.
ImportResult addTransferContents(const TransferContents& contents, const std::function<void()>& step = {});

// The exported operations: 0 done; 1 cancelled (or no window could ask); 2 the file could not
// be created, written or read; 3 the file was refused (not this installation's, or damaged at
// its header); 4 the security tables could not be opened.
int exportTables(bool ask);
int importTables(bool ask);

}  // namespace hal::security
