// The link values of the registers, each held by a row of every table that uses it: a rename of the row's
// code, a change of the value and a delete of the row leave no reference pointing at nothing.

#include "app/data/CodeUses.h"
#include "app/tables/StageFolder.h"
#include "app/tables/TableDefinitions.h"
#include "tests/registers/LinkCheck.h"
#include "tests/registers/RegisterFixture.h"

#include <gmock/gmock.h>

namespace app {
void PrintTo(const LinkValue& link, std::ostream* os) {
    *os << link.Link;
}
} // namespace app

namespace regtest {
namespace {

using ::testing::HasSubstr;

const app::TableDefinition& DefinitionOf(const std::string& database, const std::string& table) {
    const bool lokal = base::UpperCase(database) == "LOKAL";
    return *app::FindTableDefinition(lokal ? app::LokalTables() : app::GlobalTables(), table);
}

bool AutoIncrement(const app::LinkValue& link, const std::string& field) {
    for (const app::FieldDefinition& f : DefinitionOf(link.Database, link.Table).Fields)
        if (base::UpperCase(f.Name) == base::UpperCase(field)) return f.DataType == fw::ftAutoInc;
    return false;
}

bool InList(const std::string& list, const std::string& field) {
    for (const std::string& f : app::LinkFields(list))
        if (base::UpperCase(f) == base::UpperCase(field)) return true;
    return false;
}

constexpr std::int64_t OwnPartner = 20;

class LinkValueSweep : public RegisterTest, public ::testing::WithParamInterface<app::LinkValue> {
protected:
    LinkValueSweep() { app::WBegin.PodaciPoduzeca.OwnPartner = OwnPartner; }

    const app::LinkValue& Link() const { return GetParam(); }
    std::vector<const app::CodeUse*> Uses() const {
        std::vector<const app::CodeUse*> found;
        for (const app::CodeUse& u : app::CodeUses())
            if (std::string(u.Register) == Link().Link) found.push_back(&u);
        return found;
    }
    // The field the user knows the row by.
    std::string CodeField() const {
        for (const char* f : {"Sifra", "Tarifa", "Konto", "Kolicina"})
            for (const app::FieldDefinition& d : DefinitionOf(Link().Database, Link().Table).Fields)
                if (d.Name == f) return f;
        return "";
    }

    // The register's row, holding the link value; its values as stored.
    StoredRow SeedOwner() {
        Make(Link().Database, Link().Table);
        fw::TTable t;
        Setup(t, Link().Database, Link().Table);
        t.Open();
        t.Append();
        for (const std::string& f : app::LinkFields(Link().Key))
            if (!AutoIncrement(Link(), f)) Seed(t.FieldByName(f));
        if (std::string code = CodeField(); !code.empty() && !InList(Link().Key, code))
            Seed(t.FieldByName(code));
        if (Link().Rows == app::LinkRows::Own) t.FieldByName("Partner").SetAsInteger(OwnPartner);
        if (Link().Rows == app::LinkRows::Maker)
            t.FieldByName("Proizvodi").SetAsInteger(t.FieldByName("Partner").AsInteger());
        if (std::string(Link().Table) == "KONTA.DB") {
            t.FieldByName("Konto").SetAsString("2600");
            t.FieldByName("Code").SetAsInteger(12600);
        }
        t.Post();
        StoredRow row;
        for (int i = 0; i < t.FieldCount(); ++i)
            row[base::UpperCase(t.Fields(i).FieldName())] = t.Fields(i).Value();
        return row;
    }
    static void Seed(fw::TField& f) {
        if (f.DataType() == fw::ftString)
            f.SetAsString("STARA");
        else if (f.DataType() == fw::ftFloat)
            f.SetAsFloat(6);
        else
            f.SetAsInteger(7);
    }
    // A row of the using table holding the owner's value.
    void SeedUser(const app::CodeUse& use, const StoredRow& owner) {
        const std::vector<std::string> key = app::LinkFields(Link().Key), held = app::LinkFields(use.Fields);
        if (std::string(use.Database) == "Program") {
            app::StageOptions o;
            o.Sifra = ValuesOf(owner)(key[0]).AsText();
            app::WriteLinkTable(folder.Path(), o);
            return;
        }
        Make(use.Database, use.Table);
        fw::TTable t;
        Setup(t, use.Database, use.Table);
        t.Open();
        t.Append();
        for (std::size_t i = 0; i < key.size(); ++i)
            t.FieldByName(held[i]).SetValue(ValuesOf(owner)(key[i]));
        // A row of the register's own table is a user only as another partner's row.
        for (const std::string& f : app::LinkFields(Link().Scope))
            if (!InList(use.Fields, f) && t.FindField(f)) t.FieldByName(f).SetAsInteger(99);
        if (*use.NameField && t.FieldByName(use.NameField).DataType() == fw::ftString)
            t.FieldByName(use.NameField).SetAsString("KORISNIK");
        t.Post();
    }
    // The register's table as stored.
    std::vector<StoredRow> Stored() const { return StoredRows(Link().Database, Link().Table, folder.Path()); }

    // Opens the register through the kit's table and stands on the owner's row.
    void Open(kit::TMyTable& t, const StoredRow& owner) {
        Setup(t, Link().Database, Link().Table);
        t.FreeToModify = true;
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            bool same = true;
            for (const auto& [name, value] : owner)
                same = same && app::SameLinkValue(t.FieldByName(name).Value(), value);
            if (same) return;
        }
        FAIL() << "the owner's row is gone";
    }
    // Posts a change of one field; true when the table refused it.
    bool Refused(kit::TMyTable& t, const std::string& field, const engine::Value& value) {
        t.Edit();
        t.FieldByName(field).SetValue(value);
        try {
            t.Post();
            return false;
        } catch (const base::Abort&) {
            t.Cancel();
            return true;
        }
    }
    // What a refusal of the change of this link says: its uses named, or the register's own text.
    void ExpectToldUses(const std::string& what) {
        ASSERT_FALSE(Shown().empty()) << what;
        if (*Link().Refusal && what != "delete") {
            EXPECT_EQ(Shown().back(), Link().Refusal) << what;
        } else {
            for (const app::CodeUse* use : Uses())
                EXPECT_THAT(Shown().back(), HasSubstr(app::CountedText(1, use->What)))
                    << what << " " << use->Table;
        }
        dialogs.Calls.clear();
    }
    // Another value of the same kind for a field.
    static engine::Value Other(const engine::Value& v) {
        if (v.IsText()) return engine::Value::Text(v.AsText() + "X");
        if (v.IsFloat()) return engine::Value::Float(v.AsFloat() + 2);
        return engine::Value::Int(v.IsInt() ? v.AsInt() + 1 : 1);
    }
};

TEST_P(LinkValueSweep, AHeldValueIsNeverChangedOrDeletedUnderItsUsers) {
    const StoredRow owner = SeedOwner();
    ASSERT_TRUE(app::HoldsLink(Link(), ValuesOf(owner)));
    for (const app::CodeUse* use : Uses())
        SeedUser(*use, owner);
    const std::set<std::string> dangling = DanglingLinks(folder.Path());
    const std::vector<StoredRow> before = Stored();
    kit::TMyTable t;
    Open(t, owner);

    // The rename: refused where the code is (or makes) the value others hold, else the links follow.
    const std::string code = CodeField();
    const bool renameTakesValue = InList(Link().Key, code) || std::string(Link().Table) == "KONTA.DB";
    const engine::Value renamed =
        std::string(Link().Table) == "KONTA.DB" ? engine::Value::Text("2700") : Other(ValuesOf(owner)(code));
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(Refused(t, code, renamed), renameTakesValue);
    if (renameTakesValue) {
        ExpectToldUses("rename");
        EXPECT_TRUE(Stored() == before) << "a refusal changes nothing";
    }
    EXPECT_EQ(DanglingLinks(folder.Path()), dangling) << "rename";

    // Every field of the value, and the field that makes the row one that holds it.
    std::vector<std::string> fields;
    for (const std::string& f : app::LinkFields(Link().Key))
        if (!AutoIncrement(Link(), f) && std::string(Link().Table) != "KONTA.DB") fields.push_back(f);
    for (const std::string& f : app::LinkFields(Link().Also))
        fields.push_back(f);
    if (Link().Rows == app::LinkRows::Own) fields.push_back("Partner");
    if (Link().Rows == app::LinkRows::Maker) fields.push_back("Proizvodi");
    for (const std::string& f : fields) {
        const std::vector<StoredRow> now = Stored();
        EXPECT_TRUE(Refused(t, f, Other(t.FieldByName(f).Value()))) << f;
        ExpectToldUses(f);
        EXPECT_TRUE(Stored() == now) << f;
    }

    // The fields a user finds the row by besides its value: changed, the row is lost to that user.
    for (const app::CodeUse* use : Uses())
        for (const std::string& f : app::LinkFields(use->FindsBy)) {
            const std::vector<StoredRow> now = Stored();
            EXPECT_TRUE(Refused(t, f, Other(t.FieldByName(f).Value()))) << f;
            ASSERT_FALSE(Shown().empty()) << f;
            EXPECT_THAT(Shown().back(), HasSubstr(app::CountedText(1, use->What))) << f << " " << use->Table;
            dialogs.Calls.clear();
            EXPECT_TRUE(Stored() == now) << f;
        }

    EXPECT_THROW(t.Delete(), base::Abort);
    ExpectToldUses("delete");
    EXPECT_EQ(DanglingLinks(folder.Path()), dangling);
    for (const std::string& d : dangling)
        EXPECT_THAT(d, ::testing::Not(::testing::EndsWith(std::string("-> ") + Link().Link)))
            << "seeded wrong";
}

std::string LinkName(const ::testing::TestParamInfo<app::LinkValue>& info) {
    std::string name;
    for (char c : std::string(info.param.Link))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registers, LinkValueSweep, ::testing::ValuesIn(app::LinkValues()), LinkName);

} // namespace
} // namespace regtest
