/*
 * Builds and reads security transfer files and merges their contents into the local security
 * tables. buildTransfer walks the access, names and operator tables and turns each row into one
 * fixed-size record with TransferCodec::seal, after a header record. readTransfer opens each
 * record again, refuses the whole file unless the first record is a valid header, and decodes rows
 * through Fields in the same field order the encoders wrote. addTransferContents then maps the
 * file's application, item and operator numbers onto local ones, filling maps that later steps
 * depend on, so its loops must run in their present order. exportTables and importTables wrap this
 * with file choice, a progress window, messages and status codes.
 */
#include "core/Transfer.h"

#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Messages.h"
#include "core/Operators.h"
#include "core/Scramble.h"
#include "core/State.h"
#include "core/Tables.h"
#include "crypto/BlowfishEcb.h"
#include "errors/Presenter.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"
#include "windows/PleaseWait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSaveFile>
#include <QtEndian>
#include <map>
#include <openssl/crypto.h>
#include <set>

namespace hal::security {

using namespace store;
using crypto::BlowfishEcb;

namespace {

// Every text field takes exactly this many bytes in a record.
constexpr int TextWidth = 128;
constexpr int Block = BlowfishEcb::BlockSize;
const QString kFileName = QStringLiteral("dsvt2.bin");
// The header record's data must start with this text; readTransfer checks it with startsWith.
const QByteArray kHeaderText = QByteArrayLiteral("2");

// Enciphers the first `n` bytes in place: whole blocks from the start, then the last 8 bytes
// of the n once more, so that a tail shorter than a block is still covered.
void encipher(const BlowfishEcb& cipher, QByteArray& data, int n)
{
    // Below one block nothing is enciphered; the header type has 0 used bytes, so its data stays
    // plain.
    if (n < Block)
        return;
    for (int at = 0; at + Block <= n; at += Block)
        data.replace(at, Block, cipher.encrypt(data.mid(at, Block)));
    // When n is a multiple of 8 this enciphers the last whole block a second time; for n = 24 the
    // loop covers 0, 8 and 16, then bytes 16..23 again.
    data.replace(n - Block, Block, cipher.encrypt(data.mid(n - Block, Block)));
}

// Undoes encipher by running its steps in reverse: the overlapping tail block first, then the
// whole blocks from last to first.
void decipher(const BlowfishEcb& cipher, QByteArray& data, int n)
{
    if (n < Block)
        return;
    data.replace(n - Block, Block, cipher.decrypt(data.mid(n - Block, Block)));
    // For n = 24 this starts at 16 and goes 16, 8, 0; for n = 20 the tail step has restored bytes
    // 12..19, then blocks 8 and 0 follow.
    for (int at = (n / Block - 1) * Block; at >= 0; at -= Block)
        data.replace(at, Block, cipher.decrypt(data.mid(at, Block)));
}

// HMAC-SHA256 with the transfer key as key and the purpose text as message, so "cipher" and "seal"
// give two different 32-byte subkeys.
QByteArray derive(const QByteArray& key, const char* purpose)
{
    return QMessageAuthenticationCode::hash(QByteArray(purpose), key, QCryptographicHash::Sha256);
}

// Writer and reader of the fixed layouts: little-endian 32-bit integers, texts padded with
// spaces.
class Fields {
public:
    // Reading starts at offset 0; writers append to the end of the given data.
    explicit Fields(QByteArray data = {}) : m_data(std::move(data)) {}
    void putInt(int v)
    {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        m_data.append(b, 4);
    }
    // The UTF-8 text is cut to 128 bytes, then padded with spaces, so each text always takes 128
    // bytes.
    void putText(const QString& s) { m_data.append(s.toUtf8().left(TextWidth).leftJustified(TextWidth, ' ')); }
    // Builds the value from the highest byte down, so the byte at m_at is the least significant;
    // bytes past the end count as zero, so a short buffer yields 0 instead of failing.
    int takeInt()
    {
        quint32 v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | static_cast<unsigned char>(m_at + b < m_data.size() ? m_data.at(m_at + b) : 0);
        // Always advances 4 bytes, even past the end of the data.
        m_at += 4;
        return int(v);
    }
    QString takeText()
    {
        QByteArray t = m_data.mid(m_at, TextWidth);
        m_at += TextWidth;
        // Trailing spaces and NULs are trimmed, so a text that really ended in spaces comes back
        // without them.
        while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\0'))
            t.chop(1);
        return QString::fromUtf8(t);
    }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    // Read offset shared by takeInt and takeText, so the takes must follow the same order as the
    // puts that wrote the data.
    int m_at = 0;
};

int showNote(const QString& text)
{
    return showBox(text, MessageIcon::Information, ButtonOk, ButtonOk, QStringLiteral("Note"));
}

// The file the person picks, or the default in the current folder; empty when cancelled.
QString chooseFile(bool ask, bool exporting)
{
    // Without asking, the bare file name is returned, so it is resolved against the current
    // folder.
    if (!ask)
        return kFileName;
    const QString caption =
        exporting ? QStringLiteral("Select the file to export to") : QStringLiteral("Select the file to import from");
    // With no host presenter and no window allowed, the empty result is treated by callers as a
    // cancel.
    if (!hostPresenter() && !mayOpenWindow(caption))
        return {};
    const QString filter = (exporting ? QStringLiteral("Security Data Export") : QStringLiteral("Security Data Import"))
                           + QStringLiteral(" (dsvt2.bin)");
    const QString group = QStringLiteral("ds_Transfer");
    const QString translated = translate(group, caption, caption);
    return exporting ? presenter().saveFileName(nullptr, translated, kFileName, filter)
                     : presenter().openFileName(nullptr, translated, kFileName, filter);
}

// The three tables for the length of a transfer.
struct TransferTables {
    // Each TableUse is held for the struct's lifetime, so all three tables stay open for the whole
    // transfer; ok() holds only when all three opened.
    TableUse ope{Ope};
    TableUse acc{Acc};
    TableUse nam{Nam};
    bool ok() const { return ope.ok() && acc.ok() && nam.ok(); }
};

}  // namespace

// Name rows are 4 + 128 + 4 = 136 bytes and access rows are six 4-byte ints = 24 bytes. The 912 of
// operator rows covers the 784 bytes encodeOperator writes plus 128 bytes of padding after them.
// Any other type, the header included, gets 0, so nothing of it is enciphered.
int transferUsedBytes(int type)
{
    switch (type) {
    case TransferNameRow: return 136;
    case TransferOperatorRow: return 912;
    case TransferAccessRow: return 24;
    default: return 0;
    }
}

QString transferKeySettingName() { return QStringLiteral("SecurityTransferKey"); }
QByteArray defaultTransferKey() { return QByteArrayLiteral("Vt2-Transfer:hQ4mLw7Zc1R8"); }

QByteArray transferKey()
{
    const QString key =
        platform::MachineSettings::read(transferKeySettingName(), QString::fromLatin1(defaultTransferKey()));
    // An empty setting falls back to the default, so the codec is never built from an empty key.
    return key.isEmpty() ? defaultTransferKey() : key.toUtf8();
}

TransferCodec::TransferCodec(const QByteArray& key) : m_cipherKey(derive(key, "cipher")), m_sealKey(derive(key, "seal"))
{
}

// The data is cut or space-padded to 992 bytes (1024 less the 32-byte seal), its used part is
// enciphered, and the type byte goes in front: 1 + 992 + 32 = 1025 bytes.
QByteArray TransferCodec::seal(int type, const QByteArray& data) const
{
    QByteArray body = data.left(TransferDataSize - TransferSealSize);
    body = body.leftJustified(TransferDataSize - TransferSealSize, ' ');
    encipher(BlowfishEcb(m_cipherKey), body, transferUsedBytes(type));
    QByteArray record(1, char(type));
    record += body;
    // The seal covers the type byte and the enciphered body, so changing either makes open refuse
    // the record.
    record += QMessageAuthenticationCode::hash(record, m_sealKey, QCryptographicHash::Sha256);
    return record;
}

std::optional<QByteArray> TransferCodec::open(const QByteArray& record) const
{
    // A record of any other size, such as a short last record of the file, is refused outright.
    if (record.size() != TransferRecordSize)
        return std::nullopt;
    const qsizetype sealAt = TransferRecordSize - TransferSealSize;
    const QByteArray expected =
        QMessageAuthenticationCode::hash(record.left(sealAt), m_sealKey, QCryptographicHash::Sha256);
    // Compares all 32 seal bytes in constant time.
    if (CRYPTO_memcmp(expected.constData(), record.constData() + sealAt, TransferSealSize) != 0)
        return std::nullopt;
    // The body is the 992 bytes between the type byte and the seal.
    QByteArray body = record.mid(1, sealAt - 1);
    // The type byte is read as unsigned; an unknown type gives 0 used bytes, so its body is
    // returned unchanged.
    decipher(BlowfishEcb(m_cipherKey), body, transferUsedBytes(static_cast<unsigned char>(record[0])));
    return body;
}

QByteArray encodeName(const NameRow& row)
{
    Fields f;
    f.putInt(row.app);
    f.putText(row.name);
    f.putInt(row.item);
    return f.data();
}

// The write order here must match the take order of the operator case in readTransfer.
QByteArray encodeOperator(const OperatorFileRow& row)
{
    Fields f;
    f.putText(row.login);
    f.putText(row.firstName);
    f.putText(row.surname);
    f.putText(row.password);
    f.putInt(row.number);
    f.putInt(row.userGroup);
    f.putInt(row.lastPasswordChange);
    f.putInt(row.hook1);
    f.putText(row.hook2);
    // The unused tail carries the hash of the upper-cased password, without which the
    // case-insensitive login could not find an imported user.
    f.putText(row.passwordNoCase);
    return f.data();
}

QByteArray encodeAccess(const AccessRow& row)
{
    Fields f;
    // Order app, op, item, access, moreAccess, evenMoreAccess, the same order readTransfer takes
    // them in.
    for (int v : {row.app, row.op, row.item, row.access, row.moreAccess, row.evenMoreAccess})
        f.putInt(v);
    return f.data();
}

TransferContents readTransfer(const QByteArray& file, const TransferCodec& codec)
{
    TransferContents c;
    // Rounds up, so a partial last record counts: 2051 bytes give 3 records.
    c.records = int((file.size() + TransferRecordSize - 1) / TransferRecordSize);
    for (qsizetype at = 0; at < file.size(); at += TransferRecordSize) {
        // The last slice may be shorter than a record; open then fails and it is counted as
        // damaged.
        const QByteArray record = file.mid(at, TransferRecordSize);
        const std::optional<QByteArray> data = codec.open(record);
        const int type = static_cast<unsigned char>(record[0]);
        if (at == 0) {
            // Only a header sealed with our key shows the rest was written with it too.
            c.headerValid = data && type == TransferHeader && data->startsWith(kHeaderText);
            // A bad header stops reading, so no rows at all come back.
            if (!c.headerValid)
                return c;
            continue;
        }
        if (!data) {
            ++c.damaged;
            continue;
        }
        // The fields are parsed from the deciphered 992-byte body.
        Fields f(*data);
        switch (type) {
        // A later header record with a valid seal is accepted and ignored.
        case TransferHeader: break;
        case TransferNameRow: {
            NameRow r;
            r.app = f.takeInt();
            r.name = f.takeText();
            r.item = f.takeInt();
            c.names.push_back(r);
            break;
        }
        case TransferOperatorRow: {
            OperatorFileRow r;
            r.login = f.takeText();
            r.firstName = f.takeText();
            r.surname = f.takeText();
            r.password = f.takeText();
            r.number = f.takeInt();
            r.userGroup = f.takeInt();
            r.lastPasswordChange = f.takeInt();
            r.hook1 = f.takeInt();
            r.hook2 = f.takeText();
            r.passwordNoCase = f.takeText();
            c.operators.push_back(r);
            break;
        }
        case TransferAccessRow: {
            AccessRow r;
            r.app = f.takeInt();
            r.op = f.takeInt();
            r.item = f.takeInt();
            r.access = f.takeInt();
            r.moreAccess = f.takeInt();
            r.evenMoreAccess = f.takeInt();
            c.access.push_back(r);
            break;
        }
        // A validly sealed record of an unknown type also counts as damaged.
        default: ++c.damaged; break;
        }
    }
    return c;
}

TransferFile buildTransfer(const TransferCodec& codec)
{
    Guard guard(libraryLock());
    TransferTables use;
    // If a table cannot be opened, the result has ok false and empty bytes.
    if (!use.ok())
        return {};
    TransferFile out;
    // The header record comes first, because readTransfer refuses the file unless record 0 is a
    // header.
    out.bytes = codec.seal(TransferHeader, kHeaderText);

    Table& access = table(Acc);
    access.setOrder(-1);
    while (access.next() == Ok) {
        const Record& r = access.rec();
        out.bytes +=
            codec.seal(TransferAccessRow,
                       encodeAccess({int(r.num(AccApplication)), int(r.num(AccOperator)), int(r.num(AccHashNumber)),
                                     int(r.num(AccAccess)), int(r.num(AccMoreAccess)), int(r.num(AccEvenMoreAccess))}));
    }
    Table& names = table(Nam);
    names.setOrder(-1);
    while (names.next() == Ok) {
        const Record& r = names.rec();
        // Names leave in plain form; the import scrambles them again with storedScrambled.
        out.bytes += codec.seal(TransferNameRow, encodeName({int(r.num(NamAppNumber)), plainFromStored(r.text(NamName)),
                                                             int(r.num(NamHashNumber))}));
    }
    Table& ope = table(Ope);
    ope.setOrder(-1);
    while (ope.next() == Ok) {
        const OperatorRow o = readOperator(ope.rec());
        OperatorFileRow f;
        // Logins go in plain form, while both password fields are copied as the hashes the
        // operator row holds.
        f.login = o.plainLogin();
        f.firstName = o.firstName;
        f.surname = o.surname;
        f.password = o.password;
        f.passwordNoCase = o.passwordNoCase;
        f.number = o.number;
        f.userGroup = o.userGroup;
        f.lastPasswordChange = o.lastPasswordChange;
        f.hook1 = o.hook1;
        f.hook2 = o.hook2;
        out.bytes += codec.seal(TransferOperatorRow, encodeOperator(f));
    }
    out.ok = true;
    return out;
}

namespace {

// The names rows already here, for matching the file's applications and items by name.
struct NamesHere {
    // `stored` holds the name in its scrambled stored form, as the names table keeps it.
    struct Row {
        int app;
        QString stored;
        int item;
    };
    std::vector<Row> rows;

    // Snapshot of the table; add and direct pushes into `rows` keep it current during an import.
    void load()
    {
        Table& names = table(Nam);
        names.setOrder(-1);
        while (names.next() == Ok)
            rows.push_back(
                {int(names.rec().num(NamAppNumber)), names.rec().text(NamName), int(names.rec().num(NamHashNumber))});
    }
    const Row* find(int app, const QString& stored, bool application) const
    {
        for (const Row& r : rows) {
            // An application lookup matches any row with item 0 whatever its app, while an item
            // lookup is limited to the given app.
            if ((application ? r.item == 0 : r.app == app) && r.stored == stored)
                return &r;
        }
        return nullptr;
    }
    // True for any row with that app number, whether an application or an item row.
    bool appUsed(int app) const
    {
        return std::any_of(rows.begin(), rows.end(), [app](const Row& r) { return r.app == app; });
    }
    bool itemUsed(int app, int item) const
    {
        return std::any_of(rows.begin(), rows.end(), [=](const Row& r) { return r.app == app && r.item == item; });
    }
    bool add(int app, const QString& stored, int item)
    {
        Table& names = table(Nam);
        names.rec().clear();
        names.rec().setNum(NamAppNumber, app);
        names.rec().setText(NamName, stored);
        names.rec().setNum(NamHashNumber, item);
        // The cache grows only when the table add succeeds, so a failed add leaves no trace.
        if (names.add() != Ok)
            return false;
        rows.push_back({app, stored, item});
        return true;
    }
};

}  // namespace

ImportResult addTransferContents(const TransferContents& contents, const std::function<void()>& step)
{
    Guard guard(libraryLock());
    ImportResult result;
    TransferTables use;
    if (!use.ok())
        return result;
    // Each row of the file ends in exactly one of these two counters, and `step` is called once
    // per row.
    auto passOver = [&] {
        ++result.passedOver;
        if (step)
            step();
    };
    auto added = [&] {
        ++result.added;
        if (step)
            step();
    };

    // Applications first, then their items: the numbers the access rows name come from them.
    NamesHere here;
    here.load();
    // `apps` maps the file's application number to the local one; `items` maps (file app, file
    // item) to the local item number.
    std::map<int, int> apps;
    std::map<std::pair<int, int>, int> items;
    for (const NameRow& n : contents.names) {
        // Item 0 marks an application row; items wait for the second loop.
        if (n.item != 0)
            continue;
        const QString stored = storedScrambled(n.name.toUpper(), NameWidth);
        // An application whose name is already here is mapped onto the local number and counted as
        // passed over.
        if (const auto* found = here.find(0, stored, true)) {
            apps[n.app] = found->app;
            passOver();
        } else if (n.app != 0 && !here.appUsed(n.app) && here.add(n.app, stored, 0)) {
            apps[n.app] = n.app;
            added();
        } else if (const int number = applicationNumber(n.name); number != 0) {
            here.rows.push_back({number, stored, 0});
            apps[n.app] = number;
            added();
        } else {
            // The application stays unmapped, so its items and access rows are passed over later.
            passOver();
        }
    }
    for (const NameRow& n : contents.names) {
        if (n.item == 0)
            continue;
        // Items of an application that was not mapped are passed over.
        const auto app = apps.find(n.app);
        if (app == apps.end()) {
            passOver();
            continue;
        }
        const QString stored = storedScrambled(n.name.toUpper(), NameWidth);
        if (const auto* found = here.find(app->second, stored, false)) {
            items[{n.app, n.item}] = found->item;
            passOver();
            continue;
        }
        // Item numbers are never reused here; the file's number is kept when it is free.
        int number = n.item;
        if (number <= 0 || here.itemUsed(app->second, number)) {
            // The fallback starts just past the table's record count and climbs until the number
            // is free for that app: with 40 records and 41 taken, the item gets 42.
            number = int(table(Nam).records()) + 1;
            while (here.itemUsed(app->second, number))
                ++number;
        }
        if (here.add(app->second, stored, number)) {
            items[{n.app, n.item}] = number;
            added();
        } else {
            passOver();
        }
    }

    // Groups before users, so that a user's group can follow a group that was renumbered.
    std::set<int> numbersUsed;
    // Starts with every local operator number, so file numbers that clash are replaced.
    for (const OperatorRow& o : allOperators())
        numbersUsed.insert(o.number);
    // Maps the file's operator number to the local one; groups enter it in the first pass, so
    // users in the second can look up their group.
    std::map<int, int> operators;
    for (const bool groups : {true, false}) {
        for (const OperatorFileRow& f : contents.operators) {
            // A userGroup of -1 marks a group; the outer loop takes groups first, then users.
            if ((f.userGroup == -1) != groups)
                continue;
            const QString stored = storedLogin(f.login);
            // Groups are matched by exact stored login, users through findUserByLogin.
            const bool present = groups ? findByStoredLogin(stored) : findUserByLogin(f.login);
            if (f.login.trimmed().isEmpty() || present) {
                passOver();
                continue;
            }
            OperatorRow row;
            row.login = stored;
            row.firstName = f.firstName;
            row.surname = f.surname;
            row.password = f.password;
            row.passwordNoCase = f.passwordNoCase;
            // The file's number is kept when it is positive and unused here; otherwise a new
            // number is taken.
            row.number = f.number > 0 && !numbersUsed.count(f.number) ? f.number : newOperatorNumber();
            if (groups) {
                row.userGroup = -1;
            } else {
                const auto group = operators.find(f.userGroup);
                // Only groups added by this import are in the map; any other group number becomes
                // 0.
                row.userGroup = group != operators.end() ? group->second : 0;
            }
            row.lastPasswordChange = f.lastPasswordChange;
            row.hook1 = f.hook1;
            row.hook2 = f.hook2;
            Table& ope = table(Ope);
            ope.rec().clear();
            writeOperator(ope.rec(), row);
            // A number not above zero or a failed add passes the row over and keeps it out of the
            // map, so its access rows are dropped too.
            if (row.number <= 0 || ope.add() != Ok) {
                passOver();
                continue;
            }
            numbersUsed.insert(row.number);
            operators[f.number] = row.number;
            added();
        }
    }

    // Rows of operators passed over stay behind: they would hand rights to whoever holds that
    // number here.
    Table& access = table(Acc);
    for (const AccessRow& a : contents.access) {
        const auto app = apps.find(a.app);
        // An operator of -1 marks a row of no single operator; it is kept without mapping.
        const auto op = a.op == -1 ? operators.end() : operators.find(a.op);
        // Only positive items are mapped; items of zero or below are kept as they are.
        const auto item = a.item > 0 ? items.find({a.app, a.item}) : items.end();
        if (app == apps.end() || (a.op != -1 && op == operators.end()) || (a.item > 0 && item == items.end())) {
            passOver();
            continue;
        }
        int value = a.access;
        // User-group rows hold a group's operator number as their value, so it is renumbered too;
        // a group not in the map gives 0.
        if (a.item == ItemUserGroup && value > 0) {
            const auto group = operators.find(value);
            value = group != operators.end() ? group->second : 0;
        }
        access.rec().clear();
        access.rec().setNum(AccApplication, app->second);
        access.rec().setNum(AccOperator, a.op == -1 ? -1 : op->second);
        access.rec().setNum(AccHashNumber, a.item > 0 ? item->second : a.item);
        access.rec().setNum(AccAccess, value);
        access.rec().setNum(AccMoreAccess, a.moreAccess);
        access.rec().setNum(AccEvenMoreAccess, a.evenMoreAccess);
        if (access.add() == Ok)
            added();
        else
            passOver();
    }
    return result;
}

// Returns 1 when no file was chosen, 2 on create or write errors, 4 when the tables cannot be
// opened, 0 when done.
int exportTables(bool ask)
{
    const QString path = chooseFile(ask, true);
    if (path.isEmpty()) {
        showNote(QStringLiteral("Export Security tables aborted"));
        return 1;
    }
    Guard guard(libraryLock());
    ensurePaths();
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(platform::toLocalPath(path));
    if (!file.open(QIODevice::WriteOnly)) {
        showBox(QStringLiteral("Error Creating: ") + file.errorString(), MessageIcon::Critical);
        return 2;
    }
    const TransferCodec codec(transferKey());
    PleaseWait wait(0);
    const TransferFile transfer = buildTransfer(codec);
    if (!transfer.ok) {
        // Cancelling leaves any existing file untouched.
        file.cancelWriting();
        return 4;
    }
    // Written in one go, and in place of the old file only once all of it is on disk.
    if (file.write(transfer.bytes) != transfer.bytes.size() || !file.commit()) {
        showBox(QStringLiteral("Error Adding To Table: ") + file.errorString());
        file.cancelWriting();
        return 2;
    }
    return 0;
}

// Returns 1 when no file was chosen, 2 when it cannot be opened, 3 when its header is refused, 4
// when the tables cannot be opened, 0 when done.
int importTables(bool ask)
{
    const QString path = chooseFile(ask, false);
    if (path.isEmpty()) {
        showNote(QStringLiteral("Import of Security tables aborted"));
        return 1;
    }
    Guard guard(libraryLock());
    ensurePaths();
    QFile file(platform::toLocalPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        showBox(QStringLiteral("Error Opening: ") + file.errorString());
        return 2;
    }
    const QByteArray bytes = file.readAll();
    // The progress total is the number of whole records in the file.
    PleaseWait wait(int(bytes.size() / TransferRecordSize));
    // The whole file is read and checked before any table is opened.
    const TransferContents contents = readTransfer(bytes, TransferCodec(transferKey()));
    if (!contents.headerValid) {
        showBox(QStringLiteral("This file cannot be imported: it is not a security transfer file written with this "
                               "installation's transfer key, or it is damaged.||Nothing was imported."));
        return 3;
    }
    // One step for the header record.
    wait.advance(1);
    TransferTables use;
    if (!use.ok())
        return 4;
    // Damaged records are stepped past at once, since addTransferContents never sees them.
    wait.advance(contents.damaged);
    addTransferContents(contents, [&wait] { wait.advance(); });
    if (contents.damaged > 0)
        showNote(QStringLiteral("%1 damaged record(s) of the file were passed over.").arg(contents.damaged));
    return 0;
}

}  // namespace hal::security
