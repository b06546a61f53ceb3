// The relation rules on three tables in a chain (owner, pets, toys): cascades that reach the
// grandchildren, clear, restrict on update and on delete, and a change that fails half-way
// leaving nothing changed.
#include "DataFixture.h"
#include "data/RELATIONMANAGER.h"


using namespace hal;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

namespace {

// Field indexes in the order of each table's `fields` list.
enum { OwnerName, OwnerNote };
enum { PetOwner, PetName, PetKind };
enum { ToyOwner, ToyPet, ToyName };

TableDef ownerDef()
{
    TableDef d;
    d.name = "OWNER";
    d.prefix = "OWN";
    d.openName = "DATA\\Owner.hdb";
    d.fields = {textField("OWN:Name", 20), textField("OWN:Note", 20)};
    // Key 0 of owners is on the name; fetchOwner uses it through fetch(0), and rows() lists in its
    // order.
    d.keys = {{"OWN:ByName", {{OwnerName, false}}, true, false, true, false}};
    return d;
}

TableDef petDef()
{
    TableDef d;
    d.name = "PET";
    d.prefix = "PET";
    d.openName = "DATA\\Pet.hdb";
    d.fields = {textField("PET:Owner", 20), textField("PET:Name", 20), textField("PET:Kind", 20)};
    // Key 0 of pets leads with the owner, so the pets of one owner lie together in the key, unlike
    // the toys.
    d.keys = {{"PET:ByOwnerName", {{PetOwner, false}, {PetName, false}}, false, false, true, false},
              {"PET:ByKind", {{PetKind, false}}, false, false, false, false}};
    return d;
}

TableDef toyDef()
{
    TableDef d;
    d.name = "TOY";
    d.prefix = "TOY";
    d.openName = "DATA\\Toy.hdb";
    d.fields = {textField("TOY:Owner", 20), textField("TOY:Pet", 20), textField("TOY:Name", 20)};
    // The link (owner, pet) is not the leading part of this key: children are found by a scan.
    d.keys = {{"TOY:ByNameOwnerPet", {{ToyName, false}, {ToyOwner, false}, {ToyPet, false}}, false, false, true, false}};
    return d;
}

}  // namespace

// Runs in a child process: it scans toys in key-0 order for the one named by the first argument,
// holds it, reports "held" and keeps the hold while it waits for the parent; it returns 1 if the
// table cannot be opened and 2 if the toy is not found or cannot be held.
HAL_TEST_CHILD(holdToy)
{
    const TableDef def = toyDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    t.setOrder(0);
    while (t.next() == Ok) {
        if (t.rec().text(ToyName) == args.value(0))
            break;
    }
    // Checked again after the loop, because the loop also ends when the scan runs out without
    // finding the name.
    if (t.rec().text(ToyName) != args.value(0) || t.hold() != Ok)
        return 2;
    say("held");
    waitForParent();
    return 0;
}

namespace {

// Each test starts with 2 owners, 4 pets and 4 toys (one toy per pet) on disk; no relations are
// added here, each test adds them through relate() with the modes it needs.
class RelationTest : public DataTest {
protected:
    TableDef owners = ownerDef(), pets = petDef(), toys = toyDef();
    FILEMANAGER* ownerFile = nullptr;
    FILEMANAGER* petFile = nullptr;
    FILEMANAGER* toyFile = nullptr;
    std::unique_ptr<RELATIONMANAGER> owner, pet, toy;

    void SetUp() override
    {
        DataTest::SetUp();
        ownerFile = &manager(owners);
        petFile = &manager(pets);
        toyFile = &manager(toys);
        // The relation managers are given the file managers by reference, so those must stay open
        // until the relation managers are gone.
        owner = std::make_unique<RELATIONMANAGER>(*ownerFile);
        pet = std::make_unique<RELATIONMANAGER>(*petFile);
        toy = std::make_unique<RELATIONMANAGER>(*toyFile);
        for (FILEMANAGER* f : {ownerFile, petFile, toyFile})
            ASSERT_EQ(f->open(), Level::Benign);
        for (FILEMANAGER* f : {ownerFile, petFile, toyFile})
            ASSERT_EQ(f->table().stream(), Ok);
        for (const char* o : {"Ann", "Ben"}) {
            ownerFile->rec().clear();
            ownerFile->rec().setText(OwnerName, o);
            ASSERT_EQ(ownerFile->table().add(), Ok);
            for (const char* p : {"Rex", "Tom"}) {
                petFile->rec().clear();
                petFile->rec().setText(PetOwner, o);
                petFile->rec().setText(PetName, p);
                ASSERT_EQ(petFile->table().add(), Ok);
                toyFile->rec().clear();
                toyFile->rec().setText(ToyOwner, o);
                toyFile->rec().setText(ToyPet, p);
                // Toy names record the original owner and pet, e.g. "Ann's Rex's ball", and do not
                // change when the links are renamed.
                toyFile->rec().setText(ToyName, QStringLiteral("%1's %2's ball").arg(o, p));
                ASSERT_EQ(toyFile->table().add(), Ok);
            }
        }
        for (FILEMANAGER* f : {ownerFile, petFile, toyFile})
            ASSERT_EQ(f->table().flush(), Ok);
    }

    void TearDown() override
    {
        // The relation managers go first because they refer to the file managers closed below; the
        // null check covers a SetUp that stopped before assigning them.
        owner.reset();
        pet.reset();
        toy.reset();
        for (FILEMANAGER* f : {ownerFile, petFile, toyFile}) {
            if (f)
                f->close();
        }
        DataTest::TearDown();
    }

    // Adds each link in both directions: parent to child with the modes under test, child to
    // parent with None; each pair names the parent's field and then the child's.
    void relate(RelationMode ownerPetUpdate, RelationMode ownerPetDelete, RelationMode petToyUpdate,
                RelationMode petToyDelete)
    {
        owner->addRelation(*pet, ownerPetUpdate, ownerPetDelete, 0, {{OwnerName, PetOwner}});
        pet->addRelation(*owner, RelationMode::None, RelationMode::None, 0, {{PetOwner, OwnerName}});
        // Pets link to toys on two fields, owner and pet name.
        pet->addRelation(*toy, petToyUpdate, petToyDelete, 0, {{PetOwner, ToyOwner}, {PetName, ToyPet}});
        toy->addRelation(*pet, RelationMode::None, RelationMode::None, 0, {{ToyOwner, PetOwner}, {ToyPet, PetName}});
    }

    // Every row of a table as "field|field|...", in key order.
    QStringList rows(const TableDef& def)
    {
        // A separate Table reads what is stored on disk, not the managers' record buffers.
        Table t(def);
        EXPECT_EQ(t.open(), Ok);
        t.setOrder(0);
        QStringList out;
        while (t.next() == Ok) {
            QStringList fields;
            for (int i = 0; i < t.rec().size(); ++i)
                fields << t.rec().text(i);
            out << fields.join('|');
        }
        return out;
    }

    void fetchOwner(const QString& name)
    {
        // Clearing first means only the name is set when fetch(0) looks the owner up by key 0.
        ownerFile->rec().clear();
        ownerFile->rec().setText(OwnerName, name);
        ASSERT_EQ(ownerFile->fetch(0), Level::Benign);
    }

    struct Snapshot {
        QStringList owners, pets, toys;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() { return {rows(owners), rows(pets), rows(toys)}; }
};

// The rename Ann to Anna is carried through all four links: Ann's pets get owner Anna, and so do
// the toys under those pets.
TEST_F(RelationTest, ARenameCascadesThroughChildrenToGrandchildren)
{
    relate(RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade);
    fetchOwner("Ann");
    ownerFile->rec().setText(OwnerName, "Anna");
    ASSERT_EQ(owner->update(), Level::Benign);
    EXPECT_EQ(rows(owners), QStringList({"Anna|", "Ben|"}));
    EXPECT_EQ(rows(pets), QStringList({"Anna|Rex|", "Anna|Tom|", "Ben|Rex|", "Ben|Tom|"}));
    EXPECT_EQ(rows(toys), QStringList({"Anna|Rex|Ann's Rex's ball", "Anna|Tom|Ann's Tom's ball",
                                       "Ben|Rex|Ben's Rex's ball", "Ben|Tom|Ben's Tom's ball"}));
    // A change of a field that links nothing touches no child.
    ownerFile->rec().setText(OwnerNote, "note");
    ASSERT_EQ(owner->update(), Level::Benign);
    EXPECT_EQ(rows(pets).size(), 4);
    // No transaction may be left open after a cascade.
    EXPECT_FALSE(Table::inTransaction());
}

TEST_F(RelationTest, ADeleteCascadesToGrandchildrenAndARestrictBelowStopsEverything)
{
    relate(RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade);
    fetchOwner("Ben");
    // Deleting Ben removes his two pets and, through them, their two toys.
    ASSERT_EQ(owner->deleteRecord(), Level::Benign);
    EXPECT_EQ(rows(owners), QStringList({"Ann|"}));
    EXPECT_EQ(rows(pets), QStringList({"Ann|Rex|", "Ann|Tom|"}));
    EXPECT_EQ(rows(toys), QStringList({"Ann|Rex|Ann's Rex's ball", "Ann|Tom|Ann's Tom's ball"}));

    // A restrict on the grandchildren refuses the whole delete.
    owner = std::make_unique<RELATIONMANAGER>(*ownerFile);
    pet = std::make_unique<RELATIONMANAGER>(*petFile);
    toy = std::make_unique<RELATIONMANAGER>(*toyFile);
    // Deleting Ann would cascade to pets that still have toys, and a restrict on that link refuses
    // the whole delete, so even the owner row stays.
    relate(RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade, RelationMode::Restrict);
    const Snapshot before = snapshot();
    fetchOwner("Ann");
    // The scripted dialog expects this title and answers OK; the refusal is reported as
    // Level::Notify.
    script->expectMessage("Referential Integrity Delete Error", ButtonOk);
    EXPECT_EQ(owner->deleteRecord(), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "This record is referenced from the file TOY. This record cannot be deleted while these references exist.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(Table::inTransaction());
}

TEST_F(RelationTest, ClearBlanksTheChildrensLinks)
{
    // Clear on the owner-to-pet link only; the toys are never touched.
    relate(RelationMode::Clear, RelationMode::Clear, RelationMode::None, RelationMode::None);
    fetchOwner("Ann");
    ownerFile->rec().setText(OwnerName, "Anne");
    ASSERT_EQ(owner->update(), Level::Benign);
    // Ann's pets lose their owner, and the blank owner sorts first in key 0.
    EXPECT_EQ(rows(pets), QStringList({"|Rex|", "|Tom|", "Ben|Rex|", "Ben|Tom|"}));
    fetchOwner("Ben");
    ASSERT_EQ(owner->deleteRecord(), Level::Benign);
    EXPECT_EQ(rows(owners), QStringList({"Anne|"}));
    // After Ben is deleted his pets are blanked too, giving two '|Rex|' and two '|Tom|' rows in
    // owner-then-name order.
    EXPECT_EQ(rows(pets), QStringList({"|Rex|", "|Rex|", "|Tom|", "|Tom|"}));
}

TEST_F(RelationTest, ARestrictedRenameIsRefusedAndTheFieldsGoBack)
{
    // Restrict on renaming an owner that has pets; deletes are not related.
    relate(RelationMode::Restrict, RelationMode::None, RelationMode::None, RelationMode::None);
    const Snapshot before = snapshot();
    fetchOwner("Ann");
    ownerFile->rec().setText(OwnerName, "Anna");
    ownerFile->rec().setText(OwnerNote, "kept");
    script->expectMessage("Referential Integrity Update Error", ButtonOk);
    // Only the linking field goes back to its stored value; the unlinked note keeps its new text.
    EXPECT_EQ(owner->update(), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "This record is referenced from the file PET. Linking field(s) have been restricted from change and "
              "have been reset to original values.");
    EXPECT_EQ(ownerFile->rec().text(OwnerName), "Ann");
    EXPECT_EQ(ownerFile->rec().text(OwnerNote), "kept");
    EXPECT_EQ(snapshot(), before);
    // Still watched as read: the other change can be saved now.
    ASSERT_EQ(owner->update(), Level::Benign);
    EXPECT_EQ(rows(owners), QStringList({"Ann|kept", "Ben|"}));
    // A parent without children may be renamed.
    ownerFile->rec().clear();
    ownerFile->rec().setText(OwnerName, "Cy");
    // Cy has no pets, so its rename passes the restrict.
    ASSERT_EQ(ownerFile->insert(), Level::Benign);
    ownerFile->rec().setText(OwnerName, "Cyd");
    EXPECT_EQ(owner->update(), Level::Benign);
}

TEST_F(RelationTest, AChildThatCannotBeRewrittenUndoesTheWholeChange)
{
    relate(RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade, RelationMode::Cascade);
    // The child holds Ann's Tom's ball, a grandchild the cascade must rewrite.
    auto child = startChild("holdToy", {"Ann's Tom's ball"});
    ASSERT_TRUE(waitForLine(*child, "held"));
    const Snapshot before = snapshot();
    fetchOwner("Ann");
    ownerFile->rec().setText(OwnerName, "Anna");
    script->expectMessage("Record was not updated", ButtonOk);
    // The held toy makes the cascade fail part way, and the owner and pets already changed are put
    // back as well.
    EXPECT_EQ(owner->update(), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "An error (Record Is Held By Another Station (32)) was experienced when making changes to the TOY file.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(Table::inTransaction());

    // The same for a delete: the cascade is undone and the user is told which table refused.
    fetchOwner("Ann");
    script->expectMessage("Record was not deleted", ButtonOk);
    // The delete cascade is undone in the same way, and the message names the table that refused.
    EXPECT_EQ(owner->deleteRecord(), Level::Notify);
    EXPECT_TRUE(script->shown().back().message.text.contains("from the TOY file"));
    EXPECT_EQ(snapshot(), before);

    // Closing the child's input lets it finish and release the hold.
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    // Our buffer still holds the record as read, watched: the rename goes through now.
    fetchOwner("Ann");
    ownerFile->rec().setText(OwnerName, "Anna");
    ASSERT_EQ(owner->update(), Level::Benign);
    // Both of Ann's toys, now under Anna, contain "Anna|".
    EXPECT_EQ(rows(toys).filter("Anna|").size(), 2);
}

}  // namespace
