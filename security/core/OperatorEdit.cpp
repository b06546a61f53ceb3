/*
 * Connects the user and group forms to the operators and access tables. loadOperatorEdit gathers a
 * record, its access values and the forms' choice lists. saveOperatorEdit writes the form's fields
 * back and then the access rows, and deleteOperatorRecord removes an operator. Each function holds
 * the library lock for its whole run. The load and save functions also hold a use of the operators
 * table, so the record position that findByNumber leaves behind is still in force when the save
 * puts the record.
 */
#include "core/OperatorEdit.h"

#include "core/Access.h"
#include "core/State.h"
#include "core/Tables.h"
#include "core/Users.h"
#include "qelvix.h"

namespace hal::security {

using namespace store;

OperatorEdit loadOperatorEdit(int app, int op, bool insert, bool group, OperatorEditChoices* choices)
{
    Guard guard(libraryLock());
    OperatorEdit edit;
    edit.group = group;
    edit.insert = insert;
    OperatorEditChoices c;
    // An application missing from the state's map leaves appName empty.
    const auto name = state().applications.find(app);
    if (name != state().applications.end())
        c.appName = name->second;
    c.groups = buildGroupChoices();
    c.supervisors = supervisorCount(app);
    // This use is held across the insert numbering, the lookup and the scan below. If the table
    // will not open, the row stays default and the copy list and user count stay empty, but groups
    // and supervisors are still filled.
    TableUse use(Ope);
    if (insert)
        edit.row.number = newOperatorNumber();
    else if (use.ok())
        findByNumber(op, &edit.row);
    if (use.ok()) {
        for (const OperatorRow& r : allOperators()) {
            if (r.isGroup())
                continue;
            ++c.users;
            const int level = accessValue(app, r.number, ItemLevel);
            // Only users at Inquirer or Operator level can be copied from, and the record being
            // edited is left out. On insert the fresh number matches no stored row, so no one is
            // excluded.
            if ((level == DS_LEVEL_INQUIRER || level == DS_LEVEL_OPERATOR) && r.number != edit.row.number)
                c.copyChoices.emplace_back(r.number, r.plainLogin());
        }
    }
    // A new group starts at Operator level and a new user at No Access. On insert, defaultAccess,
    // userGroup and workGroup keep the struct defaults of 3, 0 and 0.
    if (insert) {
        edit.level = group ? DS_LEVEL_OPERATOR : DS_LEVEL_NO_ACCESS;
    } else {
        edit.level = accessValue(app, edit.row.number, ItemLevel);
        edit.defaultAccess = accessValue(app, edit.row.number, ItemDefaultAccess);
        edit.userGroup = accessValue(app, edit.row.number, ItemUserGroup);
        edit.workGroup = accessValue(app, edit.row.number, ItemWorkGroup);
    }
    // The choices are built even when the caller passes null, and are then dropped.
    if (choices)
        *choices = std::move(c);
    return edit;
}

OperatorWrite saveOperatorEdit(int app, const OperatorEdit& edit)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    if (!use.ok())
        return {use.result(), table(Ope).errorText(), {}};
    int level = edit.level;
    // The first user added to an application with no Supervisor is promoted. For example, a user
    // form set to Inquirer on an application with 0 supervisors saves as Supervisor. Groups and
    // changes to existing records are never promoted.
    if (!edit.group && edit.insert && supervisorCount(app) == 0)
        level = DS_LEVEL_SUPERVISOR;

    // Only these fields belong to the forms; the rest of the record is left as stored.
    auto applyForm = [&edit](OperatorRow& row) {
        row.firstName = edit.row.firstName.trimmed();
        row.surname = edit.group ? QString() : edit.row.surname.trimmed();
        row.userGroup = edit.group ? -1 : edit.userGroup;
        // A group has no login of its own; "UGP" and its number can never clash with a user's.
        if (edit.group && row.login.isEmpty())
            row.login = storedLogin(QStringLiteral("UGP%1").arg(row.number));
    };

    OperatorWrite result;
    // On a change, findByNumber overwrites this copy with the stored record, so fields the forms
    // do not edit, such as the password hashes, come from the table and not from the form's
    // snapshot.
    OperatorRow row = edit.row;
    if (edit.insert) {
        applyForm(row);
        // A new record starts with no password hashes, whatever the snapshot held.
        row.password.clear();
        row.passwordNoCase.clear();
        if (!edit.group)
            row.login = storedLogin(edit.login.trimmed());
        // The lookup ignores case and groups, so a login that differs from an existing user's only
        // in case is refused before the store is asked.
        if (!edit.group && findUserByLogin(edit.login))
            result.code = DuplicateKey;
        else
            result.code = addOperator(row);
    } else if (findByNumber(edit.row.number, &row)) {
        applyForm(row);
        // put relies on findByNumber having left the table positioned on this record.
        writeOperator(table(Ope).rec(), row);
        result.code = table(Ope).put();
    } else {
        result.code = NotFound;
    }

    // Access rows are stored only after the operator record is written. A group's user group is
    // stored as 0.
    if (result.code == Ok) {
        storeUserRows(app, row.number, level, edit.defaultAccess, edit.group ? 0 : edit.userGroup, edit.workGroup);
        return result;
    }
    // On failure no access rows are written, and the text is the table's error after the attempt.
    result.errorText = table(Ope).errorText();
    // A changed record keeps its login, so only a new user's login can be the clash.
    if (result.code == DuplicateKey)
        result.keyName = edit.insert && !edit.group && findUserByLogin(edit.login) ? QStringLiteral("OPE:LOGINKEY")
                                                                                   : QStringLiteral("OPE:KEY");
    return result;
}

OperatorWrite deleteOperatorRecord(int app, int op)
{
    Guard guard(libraryLock());
    OperatorWrite result;
    // Unlike the save, this function opens no TableUse. The table's error text is read only when
    // the code is not Ok.
    result.code = eraseOperator(app, op);
    if (result.code != Ok)
        result.errorText = table(Ope).errorText();
    return result;
}

}  // namespace hal::security
