/*
 * Converts between records of the operators table and OperatorRow values, sets and checks password
 * hashes, and finds records by login or number. The find functions leave the table's current
 * record on the match, so a caller can change the record buffer and put or erase it afterwards.
 * allOperators instead reads every record in name-key order. OperatorRow keeps logins in their
 * stored scrambled hex form, and plainLogin and storedLogin convert in each direction.
 */
#include "core/Operators.h"

#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "core/State.h"
#include "core/Tables.h"

namespace hal::security {

using namespace store;

QString OperatorRow::plainLogin() const { return plainFromStored(login); }

QString OperatorRow::fullName() const { return firstName + QLatin1Char(' ') + surname; }

OperatorRow readOperator(const Record& rec)
{
    OperatorRow r;
    r.login = rec.text(OpeLogin);
    r.firstName = rec.text(OpeFirstName);
    r.surname = rec.text(OpeSurname);
    r.password = rec.text(OpePassword);
    r.passwordNoCase = rec.text(OpePasswordNoCase);
    // Numeric fields are read as numbers and narrowed to int, while both password fields are
    // copied as hash text.
    r.number = int(rec.num(OpeNumber));
    r.userGroup = int(rec.num(OpeUserGroup));
    r.lastPasswordChange = int(rec.num(OpeLastPasswordChange));
    r.hook1 = int(rec.num(OpeHook1));
    r.hook2 = rec.text(OpeHook2);
    return r;
}

void writeOperator(Record& rec, const OperatorRow& r)
{
    rec.setText(OpeLogin, r.login);
    rec.setText(OpeFirstName, r.firstName);
    rec.setText(OpeSurname, r.surname);
    rec.setText(OpePassword, r.password);
    rec.setText(OpePasswordNoCase, r.passwordNoCase);
    rec.setNum(OpeNumber, r.number);
    rec.setNum(OpeUserGroup, r.userGroup);
    rec.setNum(OpeLastPasswordChange, r.lastPasswordChange);
    rec.setNum(OpeHook1, r.hook1);
    rec.setText(OpeHook2, r.hook2);
}

void setPassword(OperatorRow& row, const QString& password)
{
    // The field of the original layout held 12 characters; longer passwords keep them all.
    row.password = hashPassword(password);
    // The second hash is of the upper-cased text with its own salt. For example, "Secret1" and
    // "SECRET1" both verify against passwordNoCase, but only "Secret1" matches password.
    row.passwordNoCase = hashPassword(password.toUpper());
}

bool passwordMatches(const OperatorRow& row, const QString& typed, bool caseless)
{
    // The caseless check upper-cases what was typed and compares it with the upper-cased hash, so
    // it depends on passwordNoCase having been set by setPassword.
    if (caseless)
        return verifyPassword(typed.toUpper(), row.passwordNoCase);
    return verifyPassword(typed, row.password);
}

QString storedLogin(const QString& plain) { return storedScrambled(plain, LoginWidth); }

bool findUserByLogin(const QString& plainLogin, OperatorRow* row)
{
    Table& ope = table(Ope);
    // Matching uses the first 12 characters after trimming and upper-casing, the same cut
    // storedLogin makes. An empty or all-blank login matches nothing.
    const QString wanted = plainLogin.trimmed().toUpper().left(LoginWidth);
    if (wanted.isEmpty())
        return false;
    // Order -1 walks every record in stored order. Each stored login is unscrambled and
    // upper-cased before the compare, which the case-sensitive login key cannot do.
    ope.setOrder(-1);
    while (ope.next() == Ok) {
        const OperatorRow r = readOperator(ope.rec());
        if (!r.isGroup() && r.plainLogin().toUpper() == wanted) {
            if (row)
                *row = r;
            return true;
        }
    }
    return false;
}

// This is an exact lookup through the login key, so the argument must already be in stored form,
// such as the result of storedLogin.
bool findByStoredLogin(const QString& stored, OperatorRow* row)
{
    Table& ope = table(Ope);
    ope.rec().clear();
    ope.rec().setText(OpeLogin, stored);
    // The key value is loaded before the empty check, so the record buffer is cleared even when
    // nothing is fetched.
    if (stored.isEmpty() || ope.fetch(OpeLoginKey) != Ok)
        return false;
    if (row)
        *row = readOperator(ope.rec());
    return true;
}

bool findByNumber(int number, OperatorRow* row)
{
    Table& ope = table(Ope);
    // A linear scan, because the number has no key of its own.
    ope.setOrder(-1);
    while (ope.next() == Ok) {
        if (ope.rec().num(OpeNumber) == number) {
            if (row)
                *row = readOperator(ope.rec());
            return true;
        }
    }
    return false;
}

std::vector<OperatorRow> allOperators()
{
    std::vector<OperatorRow> rows;
    Table& ope = table(Ope);
    // Records come in name-key order, by surname and then first name, with groups included.
    ope.setOrder(OpeKeyName);
    while (ope.next() == Ok)
        rows.push_back(readOperator(ope.rec()));
    return rows;
}

}  // namespace hal::security
