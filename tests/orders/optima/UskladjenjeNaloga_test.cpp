// An order's copies, total and flag follow its items wherever the items are written: by any dataset on
// "STAVKERN", in any order of fields, with nothing changed by a write the tables refuse, and an order's
// delete takes its items or nothing. A write cut short at any point leaves, after the next start, the item
// and its copy both old or both new, and an order's delete done wholly or not at all.

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/WBegin.h"
#include "app/data/WriteHooks.h"
#include "base/Exceptions.h"
#include "orders/optima/OtisakRada.h"
#include "orders/optima/RadniNalog.h"
#include "orders/optima/UskladjenjeNaloga.h"
#include "tests/orders/optima/NalogFixture.h"
#include "tests/orders/OrderInvariants.h"
#include "tests/support/WritePoints.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace nalogtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Every row an order owns, in every table that holds one, and the notes and stamps of the folder, a line
// each, led by the order's number.
std::multiset<std::pair<std::int64_t, std::string>> RedoviNaloga(const fs::path& f) {
    std::multiset<std::pair<std::int64_t, std::string>> out;
    const std::pair<const char*, const char*> tablice[] = {
        {"RADNINAL.DB", "Code"}, {"STAVKERN.DB", "BrojRN"},     {"NWINGL.DB", "RN"},
        {"NWINO.DB", "RN"},      {"NWINPO.DB", "RN"},           {"NWINP.DB", "RN"},
        {"NWINTIP.DB", "RN"},    {"RNOPTIMA.DB", "RadniNalog"}, {"RNOPTST.DB", "RadniNalog"}};
    for (const auto& [ime, polje] : tablice) {
        if (!engine::TableExists(f / "lokal", ime)) continue;
        auto t = engine::Table::Open(f / "lokal", ime, engine::OpenMode::Shared);
        std::size_t rn = 0;
        while (t->Fields()[rn].Name != polje)
            ++rn;
        auto c = t->OpenCursor();
        for (c->First(); c->OnRow(); c->Next()) {
            std::ostringstream red;
            red << ime;
            for (const Value& v : c->Read())
                red << ' '
                    << (v.IsInt()     ? std::to_string(v.AsInt())
                        : v.IsFloat() ? std::to_string(v.AsFloat())
                        : v.IsBool()  ? std::string(v.AsBool() ? "T" : "F")
                        : v.IsText()  ? v.AsText()
                                      : std::string("-"));
            out.emplace(c->Read()[rn].IsInt() ? c->Read()[rn].AsInt() : 0, red.str());
        }
    }
    for (const auto& e : fs::directory_iterator(f / "lokal")) {
        const std::string ime = e.path().filename().string();
        if (e.path().extension() == ".brisanje" || e.path().extension() == ".zamjena")
            out.emplace(-1, "note " + ime);
        else if (e.path().extension() == ".otisak")
            out.emplace(std::stoll(ime.substr(ime.find('-') + 1)), "stamp " + ime);
    }
    return out;
}

class Uskladjenje : public NalogTest {
protected:
    Uskladjenje() {
        app::WBegin.PodaciPoduzeca.OwnPartner = 1;
        Katalog(root);
    }

    // System 3 in colour 4 with its profiles, and two types of it: a fixed light and a window with a sash.
    void Katalog(const fs::path& f) {
        ordertables::AddSystem(f, {});
        ordertables::AddSystemColour(f, Sistem, Boja);
        orders::BojaSistema zlatni = ordertables::Profiles();
        zlatni.Stok = 111;
        ordertables::AddSystemColour(f, Sistem, 5, zlatni);
        ordertables::AddOrder(f, {RN, "RN7", 1, Sistem, Boja});
        for (const char* t : {"STAVKERN.DB", "RNOPTIMA.DB", "NWINGL.DB"})
            if (!engine::TableExists(f / "lokal", t)) app::CheckTablesOf(t, "Lokal", false);
        const std::int32_t artikli[][4] = {{101, 1, 60, 6500}, {102, 2, 70, 6500}, {103, 3, 80, 6500},
                                           {105, 5, 0, 6500},  {106, 5, 0, 6500},  {108, 5, 0, 6500},
                                           {111, 1, 60, 6500}};
        for (const auto& a : artikli)
            ordertables::AddArticle(f, a[0], a[1], a[2], a[3]);
        for (const std::int32_t tip : {501, 502}) {
            ordertables::AddRow(f, "Lokal", "WINGL.DB",
                                {{"Sifra", Value::Text("T" + std::to_string(tip))},
                                 {"Code", Value::Int(tip)},
                                 {"Sistem", Value::Int(Sistem)},
                                 {"Boja", Value::Int(Boja)}});
            windows::ModelProzora t;
            ordertables::PlainWindow(t, 1000, 1000, 101);
            if (tip == 502) {
                ASSERT_NE(t.DodajOkvir(500, 500, 70, 102, 0), nullptr);
            }
            ASSERT_TRUE(windows::SpremiProzor(t, tip));
        }
    }

    static std::unique_ptr<app::TMyTableX> Tablica(const char* ime, const char* indeks) {
        auto t = std::make_unique<app::TMyTableX>();
        t->SetDatabaseName("Lokal");
        t->SetTableName(ime);
        t->SetIndexFieldNames(indeks);
        t->Open();
        return t;
    }
    static std::unique_ptr<app::TMyTableX> Stavke() { return Tablica("STAVKERN.DB", "BrojRN;Stavka"); }

    using Polja = std::initializer_list<std::pair<const char*, std::optional<double>>>;

    // Sets the fields (nullopt: emptied) and posts; the refusal's text, "" when stored.
    std::string Upisi(app::TMyTableX& t, Polja polja) {
        try {
            for (const auto& [ime, v] : polja) {
                fw::TField& f = t.FieldByName(ime);
                if (!v)
                    f.Clear();
                else if (std::string(ime) == "Cijena")
                    f.SetAsFloat(*v);
                else
                    f.SetAsInteger(static_cast<long long>(*v));
            }
            t.Post();
            return {};
        } catch (const std::exception& e) {
            t.Cancel();
            // A refusal of the rules is told and ends silently.
            return base::IsSilent(e) && !shown.empty() ? shown.back() : e.what();
        }
    }
    std::string Nova(app::TMyTableX& t, int stavka, Polja p) {
        t.Append();
        t.FieldByName("BrojRN").SetAsInteger(RN);
        t.FieldByName("Stavka").SetAsInteger(stavka);
        return Upisi(t, p);
    }
    std::string Uredi(app::TMyTableX& t, int stavka, Polja p) {
        t.Refresh();
        if (!t.FindKey({Value::Int(RN), Value::Int(stavka)})) return "no item " + std::to_string(stavka);
        t.Edit();
        return Upisi(t, p);
    }

    std::vector<std::string> Greske(bool brojevi = false) {
        return ordertables::StoredOrders(root).Faults(brojevi);
    }
    std::string Slika() { return ordertables::StoredOrders(root).Image(RN); }
    void Optimiraj() {
        ordertables::ChangeRow(root, "Lokal", "RADNINAL.DB", {Value::Int(RN)},
                               {{"Optimizacija", Value::Bool(true)}});
    }
    // The program works on that folder.
    void Koristi(const fs::path& f) {
        fs::create_directories(f / "lokal");
        fs::create_directories(f / "global");
        app::WBegin.LokalFolder = (f / "lokal").string() + "/";
        app::WBegin.GlobalFolder = (f / "global").string() + "/";
        lokal.Close();
        global.Close();
        Connect(lokal, "Lokal", f / "lokal");
        Connect(global, "Global", f / "global");
    }
    std::int64_t TipKopije(int stavka) {
        const auto k = windows::StanjeKopijeStavke({RN, stavka});
        return k ? k->Tip : -1;
    }
};

TEST_F(Uskladjenje, AnItemWrittenByAnyDatasetKeepsItsCopyTheTotalAndTheFlag) {
    auto a = Stavke(), b = Stavke();
    // Typed type first, sizes later (another dataset): the copy comes with the sizes.
    ASSERT_EQ(Nova(*a, 1, {{"Tip", 501}, {"Kolicina", 2}, {"Cijena", 100}}), "");
    EXPECT_EQ(TipKopije(1), -1);
    ASSERT_EQ(Uredi(*b, 1, {{"Sirina", 800}, {"Visina", 1200}}), "");
    EXPECT_EQ(TipKopije(1), 501);
    EXPECT_THAT(Greske(), IsEmpty());
    ASSERT_EQ(Nova(*b, 2, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 900}, {"Visina", 1400}, {"Cijena", 50}}),
              "");
    EXPECT_THAT(Greske(true), IsEmpty());

    // A size, a type, a quantity, a glass: each takes the flag off and the copy follows; a price keeps it.
    for (const auto& [stavka, polje, v] : {std::tuple{1, "Sirina", 750.0}, std::tuple{2, "Tip", 501.0},
                                           std::tuple{1, "Kolicina", 3.0}, std::tuple{2, "Staklo", 201.0}}) {
        SCOPED_TRACE(polje);
        Optimiraj();
        ASSERT_EQ(Uredi(stavka == 1 ? *a : *b, stavka, {{polje, v}}), "");
        EXPECT_FALSE(orders::Optimiziran(RN));
        EXPECT_THAT(Greske(), IsEmpty());
    }
    EXPECT_EQ(TipKopije(2), 501);
    Optimiraj();
    ASSERT_EQ(Uredi(*a, 2, {{"Cijena", 70}}), "");
    EXPECT_TRUE(orders::Optimiziran(RN));
    EXPECT_THAT(Greske(), IsEmpty());

    // Renumbered: the copy moves with its item; deleted: it goes, and so does its share of the total.
    ASSERT_EQ(Uredi(*b, 1, {{"Stavka", 3}}), "");
    EXPECT_EQ(TipKopije(3), 501);
    EXPECT_EQ(TipKopije(1), -1);
    EXPECT_THAT(Greske(), IsEmpty());
    a->Refresh();
    ASSERT_TRUE(a->FindKey({Value::Int(RN), Value::Int(2)}));
    a->Delete();
    EXPECT_EQ(TipKopije(2), -1);
    EXPECT_THAT(Greske(), IsEmpty());
    EXPECT_THAT(ordertables::RowsOf(root, "RADNINAL.DB", "Code", RN, {"Broj"}), ElementsAre("1"));
    EXPECT_DOUBLE_EQ(ordertables::StoredOrders(root).Orders().at(RN).Iznos, 3 * 100.0);

    // A batch sums the total once, at its end.
    {
        const app::WriteBatch skup;
        ASSERT_EQ(Uredi(*a, 3, {{"Cijena", 10}}), "");
        EXPECT_DOUBLE_EQ(ordertables::StoredOrders(root).Orders().at(RN).Iznos, 3 * 100.0);
    }
    EXPECT_THAT(Greske(), IsEmpty());

    // Prices in cents make a total in cents: the sum's binary noise (505,29999999999995) is not stored.
    for (const auto& [stavka, cijena] : {std::pair{4, 165.1}, {5, 310.2}})
        ASSERT_EQ(Nova(*a, stavka,
                       {{"Tip", 501}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 900}, {"Cijena", cijena}}),
                  "");
    EXPECT_EQ(ordertables::StoredOrders(root).Orders().at(RN).Iznos, 505.3);
    EXPECT_THAT(Greske(), IsEmpty());
}

TEST_F(Uskladjenje, AWriteTheTablesRefuseChangesNothing) {
    auto a = Stavke(), b = Stavke();
    ASSERT_EQ(Nova(*a, 1, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}, {"Cijena", 9}}),
              "");
    const std::string prije = Slika();
    // Another dataset holds item 1: its delete is refused before the copy is touched.
    a->Edit();
    b->Refresh();
    ASSERT_TRUE(b->FindKey({Value::Int(RN), Value::Int(1)}));
    EXPECT_THROW(b->Delete(), std::exception);
    a->Cancel();
    EXPECT_EQ(Slika(), prije);
    // The item's number taken, a size of 0 or below, a value emptied, a size the type cannot be made in.
    EXPECT_NE(Nova(*b, 1, {{"Tip", 501}, {"Sirina", 500}, {"Visina", 500}}), "");
    EXPECT_EQ(Uredi(*b, 1, {{"Sirina", -5}}), "Širina mora biti veća od nule !!!");
    EXPECT_EQ(Uredi(*b, 1, {{"Visina", 0}}), "Morate unijeti: Visina !!!"); // a 0 is stored empty
    EXPECT_EQ(Uredi(*b, 1, {{"Kolicina", std::nullopt}}), "Morate unijeti: Količina !!!");
    EXPECT_EQ(Uredi(*b, 1, {{"Tip", std::nullopt}}), "Morate unijeti: Tip prozora !!!");
    EXPECT_THAT(Uredi(*b, 1, {{"Sirina", 120}}),
                ::testing::StartsWith("Tip prozora T502 ne može se izraditi"));
    EXPECT_EQ(Slika(), prije);
    // An item of an order that is gone is not stored.
    ordertables::DeleteRow(root, "Lokal", "RADNINAL.DB", {Value::Int(RN)});
    EXPECT_EQ(Nova(*b, 2, {{"Tip", 501}}),
              "Nalog je u međuvremenu obrisao drugi korisnik.\r\nStavka nije spremljena.");
    EXPECT_THAT(ordertables::StoredOrders(root).Items(RN), ElementsAre(1));
    // Nor one of no order at all (appended under an order whose row the dataset no longer finds).
    b->Append();
    b->FieldByName("Stavka").SetAsInteger(1);
    EXPECT_EQ(Upisi(*b, {{"Tip", 501}}),
              "Nalog je u međuvremenu obrisao drugi korisnik.\r\nStavka nije spremljena.");
    EXPECT_THAT(ordertables::StoredOrders(root).Items(0), IsEmpty());
}

TEST_F(Uskladjenje, AnOrdersDeleteTakesItsItemsCopiesAndListOrNothing) {
    auto a = Stavke();
    for (int s = 1; s <= 3; ++s)
        ASSERT_EQ(
            Nova(*a, s, {{"Tip", 501}, {"Kolicina", 1}, {"Sirina", 600 + s}, {"Visina", 800}, {"Cijena", 1}}),
            "");
    ordertables::AddRow(root, "Lokal", "RNOPTIMA.DB",
                        {{"RadniNalog", Value::Int(RN)}, {"Rbr", Value::Int(1)}});
    orders::ZapisiOtisak(RN, orders::OtisakRada{{"lists", "1"}});
    auto glave = Tablica("RADNINAL.DB", "Code");
    ASSERT_TRUE(glave->FindKey({Value::Int(RN)}));
    // An item held elsewhere: refused, and every row as it was.
    const std::string prije = Slika();
    a->Refresh();
    ASSERT_TRUE(a->FindKey({Value::Int(RN), Value::Int(3)}));
    a->Edit();
    EXPECT_THROW(glave->Delete(), std::exception);
    EXPECT_EQ(Slika(), prije);
    EXPECT_TRUE(orders::CitajOtisak(RN));
    a->Cancel();
    glave->Delete();
    // The stamp goes with the lists: it would vouch for another order's under the same code.
    EXPECT_FALSE(orders::CitajOtisak(RN));
    EXPECT_THAT(ordertables::StoredOrders(root).Items(RN), IsEmpty());
    EXPECT_THAT(windows::KopijeNaloga(RN), IsEmpty());
    EXPECT_THAT(ordertables::RowsOf(root, "RNOPTIMA.DB", "RadniNalog", RN, {"Rbr"}), IsEmpty());
    EXPECT_THAT(Greske(), IsEmpty());
}

// The order's colour changed through its dataset, or the change cut short before the copies followed: each
// copy takes the colour's profiles and keeps what the designer made of it.
TEST_F(Uskladjenje, ANewColourRecoloursEveryCopyKeepingTheDesignersWork) {
    auto a = Stavke();
    ASSERT_EQ(Nova(*a, 1, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}}), "");
    windows::ModelProzora m;
    ordertables::PlainWindow(m, 800, 1200, 101);
    ASSERT_NE(m.DodajPrecku(400, 600, false, 80, 103), nullptr);
    ASSERT_GT(windows::SpremiKopiju(m, {RN, 1}, Sistem, Boja, 502), 0);
    const auto kopija = [&] {
        return std::tuple{ordertables::RowsOf(root, "NWINGL.DB", "RN", RN, {"Boja", "ArtiklOkvira"}),
                          ordertables::RowsOf(root, "NWINP.DB", "RN", RN, {"ArtiklPrecke"})};
    };
    auto glave = Tablica("RADNINAL.DB", "Code");
    ASSERT_TRUE(glave->FindKey({Value::Int(RN)}));
    glave->Edit();
    glave->FieldByName("Boja").SetAsInteger(5);
    glave->Post();
    EXPECT_THAT(Greske(), IsEmpty());
    EXPECT_EQ(TipKopije(1), 502);
    EXPECT_EQ(kopija(), std::tuple(std::vector<std::string>{"5 111"}, std::vector<std::string>{"103"}));

    ordertables::ChangeRow(root, "Lokal", "RADNINAL.DB", {Value::Int(RN)}, {{"Boja", Value::Int(Boja)}});
    orders::DovrsiPrekinutePromjene();
    EXPECT_THAT(Greske(), IsEmpty());
    EXPECT_EQ(kopija(), std::tuple(std::vector<std::string>{"4 101"}, std::vector<std::string>{"103"}));
}

// The header asks about its items' types only when its system changes, and a type not yet given to a system
// (drawn in the order's) fits any: a colour change with an item of another system's type is taken, a system
// change names only the item whose type is another system's.
TEST_F(Uskladjenje, OnlyANewSystemAsksAboutTheItemsTypes) {
    ordertables::AddSystem(root, {9, "S9"});
    ordertables::AddSystemColour(root, 9, 5);
    auto a = Stavke();
    ASSERT_EQ(Nova(*a, 1, {{"Tip", 501}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}}), "");
    ASSERT_EQ(Nova(*a, 2, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}}), "");
    ordertables::ChangeRow(root, "Lokal", "WINGL.DB", {Value::Text("T501")}, {{"Sistem", Value::Int(0)}});
    ordertables::ChangeRow(root, "Lokal", "WINGL.DB", {Value::Text("T502")}, {{"Sistem", Value::Int(8)}});
    auto glave = Tablica("RADNINAL.DB", "Code");
    const auto promijeni = [&](const char* polje, int v) {
        shown.clear();
        glave->Refresh();
        if (!glave->FindKey({Value::Int(RN)})) return std::string("no order");
        glave->Edit();
        return Upisi(*glave, {{polje, v}});
    };
    EXPECT_EQ(promijeni("Boja", 5), "");
    EXPECT_EQ(
        promijeni("Sistem", 9),
        "Nije dozvoljena promjena sistema naloga,\r\njer tipovi prozora stavki (2) nisu tipovi tog sistema.");
    EXPECT_EQ(ordertables::RowsOf(root, "RADNINAL.DB", "Code", RN, {"Sistem", "Boja"}),
              std::vector<std::string>{"3 5"});
}

// A colour change stopped after each number of copies (the progress's "Opoziv"): the header's post stands
// with the flag off; every copy is wholly of one colour, one per item, no note left behind; the ones not
// reached are the old colour's and the check at the opening of the items brings them into step.
TEST_F(Uskladjenje, AColourChangeStoppedAnywhereLeavesEveryCopyWholeAndTheCheckFinishesIt) {
    constexpr int Stavki = 12;
    for (int n = 1; n <= Stavki; ++n)
        ordertables::AddItem(root, {RN, n, n % 2 ? 501 : 502, 0, 1, 700 + 10 * n, 900 + 10 * n, 10.0 * n});
    ASSERT_TRUE(orders::UskladiNalog(RN).Neuskladjene.empty());
    ASSERT_THAT(Greske(), IsEmpty());
    auto glave = Tablica("RADNINAL.DB", "Code");
    for (const int stani : {0, 1, Stavki / 2, Stavki}) {
        SCOPED_TRACE("stopped after " + std::to_string(stani) + " copies");
        Optimiraj();
        struct Stop : orders::Napredovanje {
            int stani;
            explicit Stop(int s) : stani(s) {}
            bool Javi(const std::string&, int pozicija, int) override { return pozicija >= stani; }
        };
        orders::PostaviIzvorNapretka([stani](const std::string&) { return std::make_unique<Stop>(stani); });
        const std::int32_t nova = ordertables::StoredOrders(root).Orders().at(RN).Boja == Boja ? 5 : Boja;
        glave->Refresh();
        ASSERT_TRUE(glave->FindKey({Value::Int(RN)}));
        glave->Edit();
        glave->FieldByName("Boja").SetAsInteger(nova);
        glave->Post();
        EXPECT_FALSE(ordertables::StoredOrders(root).Orders().at(RN).Optimizacija);
        const auto boje = ordertables::RowsOf(root, "NWINGL.DB", "RN", RN, {"Boja", "ArtiklOkvira"});
        const std::string u = nova == 5 ? "5 111" : "4 101", s = nova == 5 ? "4 101" : "5 111";
        EXPECT_EQ(std::count(boje.begin(), boje.end(), u), std::min(stani, Stavki));
        EXPECT_EQ(std::count(boje.begin(), boje.end(), s), Stavki - std::min(stani, Stavki));
        const std::vector<std::string> greske = Greske();
        EXPECT_EQ(static_cast<int>(greske.size()), Stavki - std::min(stani, Stavki));
        for (const std::string& g : greske)
            EXPECT_THAT(g, ::testing::EndsWith("copy of another system or colour"));
        EXPECT_FALSE(std::any_of(fs::directory_iterator(root / "lokal"), fs::directory_iterator(),
                                 [](const auto& e) { return e.path().extension() == ".zamjena"; }));
        orders::PostaviIzvorNapretka(nullptr);
        EXPECT_FALSE(orders::UskladiNalog(RN).Prekinuto);
        EXPECT_THAT(Greske(), IsEmpty());
    }
}

// The item's height and price changed by a dataset, the process ended after each of the post's writes (or a
// write failing): after the next start the item and its copy are both old or both new, the total is the
// items', and the flag never stands over a copy that is not its item's.
TEST_F(Uskladjenje, AnItemsPostCutShortAnywhereIsWholeAfterTheNextStart) {
    testsupport::WritePointScenario s;
    s.Name = "item_post";
    s.FileName = "STAVKERN|NWINGL|NWINO|NWINPO|NWINP|NWINTIP|RADNINAL";
    const auto koristi = [this](const fs::path& f) { Koristi(f); };
    s.Setup = [&](const fs::path& f) {
        Koristi(f);
        Katalog(f);
        auto t = Stavke();
        ASSERT_EQ(Nova(*t, 1, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}}), "");
        ordertables::ChangeRow(f, "Lokal", "RADNINAL.DB", {Value::Int(RN)},
                               {{"Optimizacija", Value::Bool(true)}});
    };
    s.Run = [&](const fs::path& f) {
        koristi(f);
        // A write after the item's own is told and mended at the next start: the post stands.
        auto t = Stavke();
        return Uredi(*t, 1, {{"Visina", 1060}, {"Cijena", 55}});
    };
    s.Observe = [&](const fs::path& f, std::string& problem) {
        koristi(f);
        const ordertables::StoredOrders prije(f);
        const auto g = prije.Faults(false);
        if (prije.Orders().at(RN).Optimizacija && !g.empty()) {
            problem = "\"Optimizacija\" over " + g.front();
            return testsupport::Outcome::Broken;
        }
        // No one opens the order: the start alone brings it into step.
        orders::DovrsiPrekinutePromjene();
        const auto greske = ordertables::StoredOrders(f).Faults(true);
        if (!greske.empty()) {
            problem = greske.front();
            return testsupport::Outcome::Broken;
        }
        const auto k = windows::StanjeKopijeStavke({RN, 1});
        return k && k->Visina == 1060 ? testsupport::Outcome::Done : testsupport::Outcome::NotDone;
    };
    testsupport::CheckEveryWritePoint(s);
}

// An order with its items, copies, cutting list and stamp deleted through its dataset, the process ended
// after each of the delete's writes (or a write failing): after the next start the order is there with every
// row of it as it was, or gone with every row it owned but its glass list; another order's rows never
// change.
TEST_F(Uskladjenje, AnOrdersDeleteCutShortAnywhereIsWholeOrUndoneAfterTheNextStart) {
    constexpr std::int32_t Drugi = 8;
    std::multiset<std::pair<std::int64_t, std::string>> prije, poslije;
    testsupport::WritePointScenario s;
    s.Name = "order_delete";
    s.FileName = "RADNINAL|STAVKERN|NWINGL|NWINO|NWINPO|NWINP|NWINTIP|RNOPTIMA|RNOPTST|otisak";
    s.Setup = [&](const fs::path& f) {
        Koristi(f);
        Katalog(f);
        ordertables::AddOrder(f, {Drugi, "RN8", 2, Sistem, Boja});
        auto t = Stavke();
        ASSERT_EQ(
            Nova(*t, 1, {{"Tip", 502}, {"Kolicina", 1}, {"Sirina", 800}, {"Visina", 1200}, {"Cijena", 5}}),
            "");
        ASSERT_EQ(
            Nova(*t, 2, {{"Tip", 501}, {"Kolicina", 2}, {"Sirina", 600}, {"Visina", 900}, {"Cijena", 7}}),
            "");
        t->Append();
        t->FieldByName("BrojRN").SetAsInteger(Drugi);
        ASSERT_EQ(Upisi(*t, {{"Stavka", 1}, {"Tip", 501}, {"Kolicina", 1}, {"Sirina", 700}, {"Visina", 700}}),
                  "");
        for (const std::int32_t rn : {RN, Drugi}) {
            ordertables::AddRow(f, "Lokal", "RNOPTIMA.DB",
                                {{"RadniNalog", Value::Int(rn)}, {"Rbr", Value::Int(1)}});
            ordertables::AddRow(f, "Lokal", "RNOPTST.DB",
                                {{"RadniNalog", Value::Int(rn)}, {"Rbr", Value::Int(1)}});
            orders::ZapisiOtisak(rn, orders::OtisakRada{{"liste", "x"}});
        }
        prije = RedoviNaloga(f);
        poslije.clear();
        // The glass list is the one thing of the order that stays.
        for (const auto& red : prije)
            if (red.first != RN || red.second.rfind("RNOPTST.DB", 0) == 0) poslije.insert(red);
        ASSERT_GT(prije.count({RN, "stamp RNOPTIMA-7.otisak"}), 0u);
    };
    s.Run = [&](const fs::path& f) -> std::string {
        Koristi(f);
        auto glave = Tablica("RADNINAL.DB", "Code");
        if (!glave->FindKey({Value::Int(RN)})) return "no order";
        try {
            glave->Delete();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    };
    s.Observe = [&](const fs::path& f, std::string& problem) {
        Koristi(f);
        orders::DovrsiPrekinutePromjene();
        const auto sada = RedoviNaloga(f);
        if (sada == prije) return testsupport::Outcome::NotDone;
        if (sada == poslije) return testsupport::Outcome::Done;
        for (const auto& red : sada)
            if (!prije.count(red)) problem += "\n+ " + red.second;
        for (const auto& red : poslije)
            if (!sada.count(red)) problem += "\n- " + red.second;
        problem =
            "neither before nor after the delete:" + (problem.empty() ? " some of order 7's rows" : problem);
        return testsupport::Outcome::Broken;
    };
    testsupport::CheckEveryWritePoint(s);
}

} // namespace
