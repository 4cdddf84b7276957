#include "orders/optima/OtisakRada.h"
#include "orders/optima/RadniNalog.h"

#include "tests/orders/optima/NalogFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>

using namespace orders;
using engine::Value;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

const std::vector<std::string> PoljaOptime{"Rbr",     "Artikl",  "Prozor", "Duzina",
                                           "Duzina1", "Duzina2", "KutL",   "KutD"};
const std::vector<std::string> PoljaStakla{"Rbr", "Artikl", "Kolicina", "Prozor", "Duzina", "Sirina"};

class RadniNalog : public nalogtest::NalogTest {
protected:
    // The three-item order (see ordertables); without all bars the sash's bar length is missing and the
    // mullion's bars are too short.
    void TriStavke(bool sveSipke = true) {
        Sustav();
        Artikl(101, 1, 60, 6500);                   // frame profile
        Artikl(102, 2, 70, sveSipke ? 6500 : -1);   // sash profile
        Artikl(103, 3, 80, sveSipke ? 6500 : 1000); // mullion profile
        Artikl(105, 5, 0, 16000);                   // frame reinforcement
        Artikl(106, 5, 0, 6500);                    // sash reinforcement
        Artikl(108, 5, 0, 6500);                    // mullion reinforcement
        Artikl(201, 6, 2000, 3000);                 // glass sheets
        Artikl(202, 6, 2000, 3000);
        for (const auto& [stavka, kolicina, staklo] :
             {std::tuple{1, 2, 201}, std::tuple{2, 1, 201}, std::tuple{3, 1, 202}}) {
            ASSERT_TRUE(ordertables::ThreeItemWindow(stavka, m));
            Stavka(stavka, kolicina, staklo, m);
        }
    }
};

TEST_F(RadniNalog, ThreeItemsGiveTheirCuttingAndGlassLists) {
    TriStavke();
    std::vector<std::string> faze;
    ASSERT_EQ(OptimizacijaI(nalogtest::RN,
                            [&](const std::string& f, int, int) {
                                if (faze.empty() || faze.back() != f) faze.push_back(f);
                                return false;
                            }),
              IshodRada::Gotovo);
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_THAT(faze, ElementsAre("Prebacivanje...", "Optimizacija...",
                                  "Brisanje stare optimizirane liste profila...",
                                  "Upis optimizirane liste profila...", "Upis liste stakla...",
                                  "Provjera stavki naloga..."));
    EXPECT_TRUE(Optimizacija());
    EXPECT_THAT(Redovi("RNOPTIMA.DB", PoljaOptime), ElementsAreArray(ordertables::ThreeItemCuttingList()));
    EXPECT_THAT(Redovi("RNOPTST.DB", PoljaStakla), ElementsAreArray(ordertables::ThreeItemGlassList()));

    const auto liste = OptimizacijaStakla(nalogtest::RN, PostavkeStakla{});
    ASSERT_TRUE(liste.has_value());
    ASSERT_EQ(liste->size(), 2u);
    for (const ListaStakla& l : *liste) {
        EXPECT_EQ(l.Raspored.BrojPloca, 1) << l.Sifra;
        EXPECT_THAT(l.Raspored.Izostavljeni, IsEmpty());
    }
    EXPECT_THAT(ordertables::PanesOf(*liste), UnorderedElementsAreArray(ordertables::ThreeItemPanes()));

    // A second run replaces the lists and numbers them from 1 again.
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    EXPECT_THAT(Redovi("RNOPTIMA.DB", PoljaOptime), ElementsAreArray(ordertables::ThreeItemCuttingList()));
    EXPECT_EQ(Redovi("RNOPTST.DB", PoljaStakla).size(), 4u);
}

TEST_F(RadniNalog, AnIncompleteRunSaysSoAndACancelledOneChangesNothing) {
    TriStavke(false);
    Upisi("Lokal", "STAVKERN.DB",
          {{"BrojRN", nalogtest::Value::Int(nalogtest::RN)},
           {"Stavka", nalogtest::Value::Int(4)},
           {"Kolicina", nalogtest::Value::Int(1)},
           {"Sirina", nalogtest::Value::Int(900)},
           {"Visina", nalogtest::Value::Int(900)}});
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Nepotpuno);
    EXPECT_THAT(shown, ElementsAre("Stavka 4 nema vezu ka tipu prozora !!!",
                                   "Greška: Nije pronađen podatak\n\rza artikl Prozora\n\r(A102)!!!\n\r"
                                   "Provjerite da li su unijeti\n\rsvi podaci artikla (npr. dužina)!!!",
                                   "UPOZORENJE: Nastala je greška\r\nkod optimizacije okvira!!!",
                                   "UPOZORENJE: Nastala je greška\r\nkod optimizacije prečki!!!",
                                   "Komadi koji nisu na listi (artikl, stavka, dužina):\r\n"
                                   "A103, stavka 3, 1104 mm: Komad je duži od šipke profila!!!"));
    EXPECT_FALSE(Optimizacija());
    // What could be cut is listed; the missing kinds are not there to pass for done.
    const std::vector<std::string> redovi = Redovi("RNOPTIMA.DB", PoljaOptime);
    EXPECT_EQ(redovi.size(), 16u + 1 + 16 + 4 + 1);
    EXPECT_EQ(redovi[16], "17 - 0 - - - - -");
    for (const std::string& r : redovi)
        EXPECT_EQ(r.find(" 102 "), std::string::npos) << r;
    EXPECT_EQ(Redovi("RNOPTST.DB", PoljaStakla).size(), 4u);

    shown.clear();
    int poziva = 0;
    EXPECT_EQ(OptimizacijaI(nalogtest::RN, [&](const std::string&, int, int) { return ++poziva == 6; }),
              IshodRada::Prekinuto);
    EXPECT_EQ(Redovi("RNOPTIMA.DB", PoljaOptime), redovi);
    EXPECT_FALSE(Optimizacija());
    EXPECT_THAT(shown, ElementsAre("Stavka 4 nema vezu ka tipu prozora !!!"));
}

TEST_F(RadniNalog, PiecesThatFitNoBarAreListedInOneMessage) {
    TriStavke(false);
    // Item 3 twice more: its mullion's pieces fit no 1000 mm bar either.
    for (int stavka : {4, 5}) {
        ASSERT_TRUE(ordertables::ThreeItemWindow(3, m));
        Stavka(stavka, 1, 202, m);
    }
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Nepotpuno);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Komadi koji nisu na listi (artikl, stavka, dužina):\r\n"
                            "A103, stavka 5, 1104 mm: Komad je duži od šipke profila!!!\r\n"
                            "A103, stavka 4, 1104 mm: Komad je duži od šipke profila!!!\r\n"
                            "A103, stavka 3, 1104 mm: Komad je duži od šipke profila!!!");
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i].find("1104"), std::string::npos) << shown[i];
}

// An item changed on another station while the run cuts: the run read the old item, so its lists are not
// the order's and it does not call the order optimised.
// The run's last phase, the lists written and the order read again, tells how far it is and takes a stop at
// every step: the old lists, their stamp and the flag are then as they were.
TEST_F(RadniNalog, TheWritingOfTheListsShowsItsStepsAndAStopThereLeavesTheOldLists) {
    TriStavke();
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    // Item 1 wider since: the next run would write other lists.
    ordertables::ChangeRow(root, "Lokal", "STAVKERN.DB", {Value::Int(nalogtest::RN), Value::Int(1)},
                           {{"Sirina", Value::Int(1100)}});
    ordertables::PlainWindow(m, 1100, 800);
    ASSERT_GT(windows::SpremiKopiju(m, {nalogtest::RN, 1}, nalogtest::Sistem, nalogtest::Boja), 0);
    const auto stanje = [&] {
        return std::tuple{Redovi("RNOPTIMA.DB", PoljaOptime), Redovi("RNOPTST.DB", PoljaStakla),
                          Optimizacija(), OtisakVrijedi(nalogtest::RN)};
    };
    const auto prije = stanje();
    const std::string provjera = "Provjera stavki naloga...";
    for (const std::string& stani :
         std::vector<std::string>{"Upis optimizirane liste profila...", "Upis liste stakla...", provjera}) {
        SCOPED_TRACE(stani);
        EXPECT_EQ(
            OptimizacijaI(nalogtest::RN, [&](const std::string& f, int i,
                                             int n) { return f == stani && (f != provjera || i == n - 1); }),
            IshodRada::Prekinuto);
        EXPECT_EQ(stanje(), prije);
    }
    EXPECT_THAT(shown, IsEmpty());

    // A whole run tells every step: both lists, then every item read again.
    std::vector<std::string> koraci;
    bool zadnja = false;
    ASSERT_EQ(OptimizacijaI(nalogtest::RN,
                            [&](const std::string& f, int i, int n) {
                                zadnja = zadnja || f.starts_with("Brisanje");
                                if (zadnja)
                                    koraci.push_back(f + " " + std::to_string(i) + "/" + std::to_string(n));
                                return false;
                            }),
              IshodRada::Gotovo);
    EXPECT_THAT(koraci, ElementsAre("Brisanje stare optimizirane liste profila... 0/1",
                                    "Upis optimizirane liste profila... 0/2", "Upis liste stakla... 1/2",
                                    "Provjera stavki naloga... 0/3", "Provjera stavki naloga... 1/3",
                                    "Provjera stavki naloga... 2/3"));
    EXPECT_NE(stanje(), prije);
}

TEST_F(RadniNalog, AnItemSavedDuringTheRunLeavesTheOrderNotOptimised) {
    TriStavke();
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    ASSERT_TRUE(Optimizacija());
    const auto spremiStavku = [&](int stavka, int sirina) {
        ordertables::ChangeRow(root, "Lokal", "STAVKERN.DB", {Value::Int(nalogtest::RN), Value::Int(stavka)},
                               {{"Sirina", Value::Int(sirina)}});
        windows::ModelProzora novi;
        ordertables::PlainWindow(novi, sirina, 800);
        ASSERT_GT(windows::SpremiKopiju(novi, {nalogtest::RN, stavka}, nalogtest::Sistem, nalogtest::Boja),
                  0);
        OznaciNeoptimiziran(nalogtest::RN);
    };
    // A change between runs leaves the order not optimised at once.
    spremiStavku(1, 1100);
    EXPECT_FALSE(Optimizacija());
    EXPECT_FALSE(Optimiziran(nalogtest::RN));
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    EXPECT_TRUE(Optimiziran(nalogtest::RN));

    // Saved while the bars are being filled: every copy has been read by then.
    bool spremljeno = false;
    shown.clear();
    EXPECT_EQ(OptimizacijaI(nalogtest::RN,
                            [&](const std::string& faza, int, int) {
                                if (faza == "Optimizacija..." && !spremljeno) {
                                    spremljeno = true;
                                    spremiStavku(1, 1199);
                                }
                                return false;
                            }),
              IshodRada::Zastarjelo);
    EXPECT_FALSE(Optimizacija());
    EXPECT_THAT(shown, ElementsAre("Stavke naloga su promijenjene za vrijeme optimizacije!!!\r\n"
                                   "Liste nisu ažurne: pokrenite ponovo OPTIMIZACIJU I !!!"));
    // The next run cuts the new width and calls it done.
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    EXPECT_TRUE(Optimizacija());
    const std::vector<std::string> redovi = Redovi("RNOPTIMA.DB", {"Prozor", "Duzina"});
    EXPECT_NE(std::find(redovi.begin(), redovi.end(), "1 1209"), redovi.end());
    EXPECT_EQ(std::find(redovi.begin(), redovi.end(), "1 1010"), redovi.end());
}

// The lists are cut from the registers as the run read them: a change of any of them afterwards, by any
// road, leaves the lists unprintable until the next run; the refusal itself writes nothing.
TEST_F(RadniNalog, AChangeOfWhatTheRunReadLeavesItsListsOutOfDate) {
    TriStavke();
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    ASSERT_EQ(ZastarjeleListe(nalogtest::RN), nullptr);
    const std::vector<std::string> okna = Redovi("RNOPTST.DB", {"Duzina", "Sirina"});
    const auto promjena = [&](const char* baza, const char* tablica, std::int64_t kljuc, const char* polje,
                              std::int64_t vrijednost) {
        ordertables::ChangeRow(root, baza, tablica, {Value::Int(kljuc)}, {{polje, Value::Int(vrijednost)}});
    };
    const std::vector<std::pair<std::string, std::function<void()>>> promjene{
        {"glass reduction",
         [&] { promjena("Lokal", "WSYSTEM.DB", nalogtest::Sistem, "SmanjenjeStakla", 15); }},
        {"colour's sash steel inset",
         [&] {
             ordertables::ChangeRow(root, "Lokal", "WSYSBOJE.DB",
                                    {Value::Int(nalogtest::Sistem), Value::Int(nalogtest::Boja)},
                                    {{"ZOM", Value::Int(25)}});
         }},
        {"mullion bar length", [&] { promjena("Global", "WROBA.DB", 103, "DuzinaProfila", 4000); }},
        {"a list row gone",
         [&] {
             ordertables::DeleteRow(root, "Lokal", "RNOPTIMA.DB", {Value::Int(nalogtest::RN), Value::Int(3)});
         }},
        {"no stamp", [&] { std::filesystem::remove(root / "lokal" / "RNOPTIMA-7.otisak"); }},
    };
    for (const auto& [sto, promijeni] : promjene) {
        promijeni();
        EXPECT_EQ(ZastarjeleListe(nalogtest::RN), RegistriPromijenjeni) << sto;
        EXPECT_TRUE(Optimizacija()) << sto;
        ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo) << sto;
        EXPECT_EQ(ZastarjeleListe(nalogtest::RN), nullptr) << sto;
    }
    // What the run cut now follows the new reduction: panes beside mullions 20 mm smaller each way.
    const std::vector<std::string> nova = Redovi("RNOPTST.DB", {"Duzina", "Sirina"});
    ASSERT_EQ(nova.size(), okna.size());
    int manjih = 0;
    for (std::size_t i = 0; i < okna.size(); ++i) {
        int d = 0, s = 0, nd = 0, ns = 0;
        ASSERT_EQ(std::sscanf(okna[i].c_str(), "%d %d", &d, &s), 2);
        ASSERT_EQ(std::sscanf(nova[i].c_str(), "%d %d", &nd, &ns), 2);
        if (nd != d || ns != s) {
            EXPECT_EQ(std::pair(nd, ns), std::pair(d - 20, s - 20)) << i;
        }
        manjih += nd != d;
    }
    EXPECT_GT(manjih, 0);

    // What the run did not read stamps nothing: a glass sheet (read by the glass run itself) or another
    // system.
    promjena("Global", "WROBA.DB", 201, "DuzinaProfila", 2500);
    ordertables::AddSystem(root, {.Code = 9, .Sifra = "DRUGI"});
    EXPECT_EQ(ZastarjeleListe(nalogtest::RN), nullptr);

    // A register changed while the run cuts: the run stamps what it read, so the lists are not current.
    EXPECT_EQ(OptimizacijaI(nalogtest::RN,
                            [&](const std::string& faza, int, int) {
                                if (faza == "Optimizacija...")
                                    promjena("Lokal", "WSYSTEM.DB", nalogtest::Sistem, "ReznaPila", 3);
                                return false;
                            }),
              IshodRada::Gotovo);
    EXPECT_EQ(ZastarjeleListe(nalogtest::RN), RegistriPromijenjeni);
    OznaciNeoptimiziran(nalogtest::RN);
    EXPECT_EQ(ZastarjeleListe(nalogtest::RN), ListeNisuAzurne);
}

TEST_F(RadniNalog, OneRunAtATime) {
    TriStavke();
    int drugi = 0;
    IshodRada unutra = IshodRada::Gotovo;
    std::optional<std::vector<ListaStakla>> staklo;
    EXPECT_EQ(OptimizacijaI(nalogtest::RN,
                            [&](const std::string&, int, int) {
                                if (drugi++ == 0) {
                                    EXPECT_TRUE(RadTece());
                                    unutra = OptimizacijaI(nalogtest::RN);
                                    staklo = OptimizacijaStakla(nalogtest::RN, PostavkeStakla{});
                                }
                                return false;
                            }),
              IshodRada::Gotovo);
    EXPECT_EQ(unutra, IshodRada::Odbijeno);
    EXPECT_FALSE(staklo.has_value());
    EXPECT_THAT(shown, ElementsAre("Optimizacija je već u tijeku!!!\r\nPričekajte da završi ili je prekinite "
                                   "(Opoziv).",
                                   "Optimizacija je već u tijeku!!!\r\nPričekajte da završi ili je prekinite "
                                   "(Opoziv)."));
    EXPECT_FALSE(RadTece());
    EXPECT_TRUE(Optimizacija());
    EXPECT_THAT(Redovi("RNOPTIMA.DB", PoljaOptime), ElementsAreArray(ordertables::ThreeItemCuttingList()));
}

// A list that would need more rows than it can number is not written: the order keeps its last list.
TEST_F(RadniNalog, AFailedRunLeavesTheOldLists) {
    TriStavke();
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    // 4200 fixed lights of 4 frame pieces and 4 reinforcements each.
    ordertables::ChangeRow(root, "Lokal", "STAVKERN.DB", {Value::Int(nalogtest::RN), Value::Int(1)},
                           {{"Kolicina", Value::Int(4200)}});
    OznaciNeoptimiziran(nalogtest::RN);
    shown.clear();
    EXPECT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Neuspjelo);
    EXPECT_THAT(shown, ElementsAre("Greška: Lista optimizacije ima previše redova!!!"));
    EXPECT_FALSE(Optimizacija());
    EXPECT_THAT(Redovi("RNOPTIMA.DB", PoljaOptime), ElementsAreArray(ordertables::ThreeItemCuttingList()));
    EXPECT_THAT(Redovi("RNOPTST.DB", PoljaStakla), ElementsAreArray(ordertables::ThreeItemGlassList()));
}

TEST_F(RadniNalog, AnItemWhoseTypeIsGoneIsReportedAndNotCut) {
    TriStavke();
    ordertables::AddItem(root, {nalogtest::RN, 4, 2, 201, 1, 1000, 800, {}});
    ASSERT_TRUE(ordertables::ThreeItemWindow(1, m));
    ASSERT_GT(windows::SpremiKopiju(m, {nalogtest::RN, 4}, nalogtest::Sistem, nalogtest::Boja), 0);
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    // The catalogue type of item 4 deleted: its copy stays, but the item is no longer cut.
    ordertables::DeleteRow(root, "Lokal", "WINGL.DB", {Value::Text("T2")});
    EXPECT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Nepotpuno);
    EXPECT_THAT(shown, ElementsAre("Stavka 4 nema vezu ka tipu prozora !!!"));
    EXPECT_FALSE(Optimizacija());
    EXPECT_THAT(Redovi("RNOPTIMA.DB", PoljaOptime), ElementsAreArray(ordertables::ThreeItemCuttingList()));
}

// A pane is listed under its item's glass article: an item with none, or with one the article registers do
// not hold, would have its panes left off the printed glass list, so the run says so and the order is not
// optimised; an article gone after the run leaves its lists out of date.
TEST_F(RadniNalog, PanesWithoutAKnownGlassArticleLeaveTheRunIncomplete) {
    TriStavke();
    Artikl(298, 6, 0, -1); // a glass article without its sheet
    ASSERT_TRUE(ordertables::ThreeItemWindow(1, m));
    Stavka(4, 1, 0, m);
    for (const auto& [staklo, poruka] :
         {std::pair{0, "Stavka 4 nema upisano staklo !!!"},
          std::pair{299, "Stavka 4: staklo (artikl 299) nije pronađeno u \"Sif_Robe\"!!!"},
          std::pair{298, "Stavka 4: staklo (artikl 298) nije pronađeno u \"WRoba\"!!!"}}) {
        if (staklo)
            ordertables::ChangeRow(root, "Lokal", "STAVKERN.DB", {Value::Int(nalogtest::RN), Value::Int(4)},
                                   {{"Staklo", Value::Int(staklo)}});
        shown.clear();
        EXPECT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Nepotpuno) << staklo;
        EXPECT_THAT(shown, ElementsAre(poruka));
        EXPECT_FALSE(Optimizacija()) << staklo;
        EXPECT_EQ(ZastarjeleListe(nalogtest::RN), ListeNisuAzurne) << staklo;
    }

    // Listed under articles both registers hold, the lists stand until one of them goes.
    ordertables::ChangeRow(root, "Lokal", "STAVKERN.DB", {Value::Int(nalogtest::RN), Value::Int(4)},
                           {{"Staklo", Value::Int(202)}});
    shown.clear();
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    EXPECT_EQ(ZastarjeleListe(nalogtest::RN), nullptr);
    ordertables::DeleteRow(root, "Global", "WROBA.DB", {Value::Int(202)});
    EXPECT_EQ(ZastarjeleListe(nalogtest::RN), RegistriPromijenjeni);
}

TEST_F(RadniNalog, TheGlassRunNeedsItsListAndASheetOfEveryArticle) {
    TriStavke();
    EXPECT_FALSE(OptimizacijaStakla(nalogtest::RN, PostavkeStakla{}).has_value());
    EXPECT_THAT(shown,
                ElementsAre("Nema liste stakla za optimizaciju!!!\r\nPokrenite prvo OPTIMIZACIJU I !!!"));
    ASSERT_EQ(OptimizacijaI(nalogtest::RN), IshodRada::Gotovo);
    Artikl(203, 6, 0, 0);
    Upisi("Lokal", "RNOPTST.DB",
          {{"RadniNalog", nalogtest::Value::Int(nalogtest::RN)},
           {"Rbr", nalogtest::Value::Int(5)},
           {"Artikl", nalogtest::Value::Int(203)},
           {"Kolicina", nalogtest::Value::Int(1)},
           {"Prozor", nalogtest::Value::Int(3)},
           {"Duzina", nalogtest::Value::Int(500)},
           {"Sirina", nalogtest::Value::Int(500)}});
    shown.clear();
    EXPECT_FALSE(OptimizacijaStakla(nalogtest::RN, PostavkeStakla{}).has_value());
    EXPECT_THAT(
        shown,
        ElementsAre("Artikl: 203\r\nnema dobro unesene vrijednosti za\r\nširinu, tj. visinu artikla!"));
}

} // namespace
