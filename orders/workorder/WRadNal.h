#pragma once
// TWRadniNalozi, "Ponude / Radni nalozi za izradu prozora": offers and work orders for windows and doors.
// Page 0 lists the orders with the current order's header, page 1 its items with the preview of the
// current item's own copy of its window type, page 2 the order's profile cutting list and glass list.
// Each item's copy is the catalogue type fitted to the item's size and re-coloured to the order's colour;
// "OPTIMIZACIJA I" turns the copies into the cutting lists and "Ispis S&takla" lays the glass on sheets.

#include "fw/ui/DBMemo.h"
#include "fw/ui/ExtCtrls.h"
#include "fw/ui/StdCtrls.h"
#include "kit/KeyFields.h"
#include "kit/KitButtons.h"
#include "kit/LookupFields.h"
#include "kit/Mycombo2.h"
#include "kit/MyDBGrid.h"
#include "kit/MyForm.h"
#include "kit/MyTable.h"
#include "kit/PercentEdits.h"
#include "orders/cutting/PostavkeStakla.h"
#include "orders/optima/PrilagodbaStavke.h"
#include "orders/optima/RadniNalog.h"
#include "orders/workorder/ShownCodes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;

namespace windows {
class TEditWindow;
}

namespace orders {

class TWRadniNalozi : public kit::TMyForm {
public:
    explicit TWRadniNalozi(fw::Component* owner);

    fw::Notebook* Book;
    // page 0: the orders
    fw::TDataSource sRadniNal;
    kit::TMyDBGrid* gRadniNal;
    kit::TDBKeyField* eBroj;
    kit::TDBVar* eSifra;
    kit::TDBVar* eDatum;
    kit::TDBJustLookup* eKupac;
    kit::TDBVar* eNarucioc;
    kit::TDBJustLookup* eSistem;
    kit::TDBJustLookup* eBoja;
    kit::TDBVar* eIznos;
    fw::DBMemo* eNaputak;
    fw::Label* lValuta;
    kit::TMyBitBtn* BitBtn1; // "&Stavke"
    kit::TMyBitBtn* Optimizacija;
    kit::TMyBitBtn* bOptimaStakla;
    kit::TMyBitBtn* bPregled;
    kit::TMyBitBtn* bIspisNaloga;
    kit::TMyBitBtn* bPonuda;
    kit::TMyCheckBox* cPregledIspisa;
    // page 1: the items
    fw::TDataSource sStavkeRN;
    kit::TMyDBGrid* gStavkeRN;
    kit::TDBKey* eStavka;
    kit::TDBJustLookup* eTip;
    kit::TDBJustLookup* eStaklo;
    kit::TDBVar* eKolicina;
    kit::TDBVar* eSirina;
    kit::TDBVar* eVisina;
    kit::TDBVarN2* eCijena;
    fw::Label* lValuta2;
    kit::TMyCheckBox* cPromjena;
    kit::TMyBitBtn* bNovaStavka;
    kit::TMyBitBtn* bNaZaglavlje;
    QLabel* PaintBox;
    QLabel* Roletna;
    // page 2: the lists
    fw::Label* NaslovPrikaza;
    fw::TDataSource sRNOptima;
    kit::TMyDBGrid* gRNOptima;
    fw::Label* lListaStakla;
    fw::TDataSource sRNOptSt;
    kit::TMyDBGrid* gStaklo;
    kit::TMyBitBtn* BitBtn2;

    kit::TMyTable* tRadniNal;
    kit::TMyTable* tStavkeRN;
    kit::TMyTable* tRNOptima;
    kit::TMyTable* tRNOptSt;
    // The lookups: customers, systems, the system producer's colours, the system's types and the own
    // glass articles of the producer.
    fw::TDataSource sSifPart, sSistem, sSifBoja, sWinGL, sSifRobe2;
    kit::TMyTable* tSifPart;
    kit::TMyTable* tSistem;
    kit::TMyTable* tSifBoja;
    kit::TMyTable* tWinGL;
    kit::TMyTable* tSifRobe2;

    std::int32_t NajveciBrojNaloga = 0;
    std::int16_t NajvecaStavka = 0;
    double FaktorSirine = 1, FaktorVisine = 1;
    bool PrikazKopije = true;
    bool PregledIspisa = true;
    PostavkeStakla Stakla;
    // The Code of the copy the preview shows, 0 for none.
    std::int32_t KodKopije = 0;

    void BitBtn1Click();
    void bNaZaglavljeClick();
    void bNovaStavkaClick();
    void bPregledClick();
    void OptimizacijaClick();
    void bOptimaStaklaClick();
    void IspisNaloga(bool ponuda);
    // Fits the current item's type to its size and stores it as the item's copy.
    void eTipExitChanged();
    // Draws the current item's copy (an empty box when it has none), unless the designer is drawing in the
    // shared model.
    void Nacrtaj();
    // The designer's save of an item's copy; false (told) when the drawing stays in the designer.
    bool SpremiProzor(windows::TEditWindow& designer);
    void cPromjenaClick();

    // The phase texts the last cutting run showed, in order (each once).
    std::vector<std::string> FazeZadnjegRada;

    // The program ends: the items page is left as by its close (no question when it must end).
    bool StoreBeforeProgramEnds(bool mustEnd) override;

private:
    void FormShow();
    void FormKeyDown(std::uint16_t& key, fw::Shift shift);
    void tRadniNalNewRecord();
    void tStavkeRNNewRecord();
    void eBojaExitChanged();
    void eDimenzijaExitChanged(kit::TDBVar* druga);
    void PratiOptimizaciju();
    void tRadniNalBeforePost();
    void PonudiSlobodanBroj();
    // Refuses (told) a printout of an order's lists that are not cut from its items and registers as they
    // are.
    bool OdbijIspisListe(std::int32_t rn);
    // --- the items page's leave (ItemsPageLeave.cpp): the item being typed taken, the items appended in this
    // visit and never filled asked about, the rest numbered 1..n. False: the page stays (told).
    bool ZavrsiStavke(bool pitaj);
    bool NovaStavkaBezTipa(bool pitaj);
    // The field the user is in on the items page left for the grid; false when it would not let go.
    bool NapustiPoljeStavke();
    // The item being typed stored (a new one without a type never); false (told) when it was not.
    bool SpremiStavku(bool pitaj);
    bool DodanaStavka() const;
    bool ObrisiNedovrsenu(bool pitaj);
    bool PrenumerirajStavke(bool pitaj, bool& odbijeno);
    bool NepotpuniNalog(bool pitaj);
    // The current item has a type, a quantity, a width and a height.
    bool Popunjena() const;
    bool NalogPostoji(std::int32_t rn) const;
    // The items page is open (also while its lists page is shown from it): leaving it does its work.
    bool stavkeOtvorene_ = false;
    // The items this visit of the items page appended, by number, with what this form last stored in them: a
    // number another station took since (after this form's item went) holds another item.
    std::map<std::int16_t, std::string> dodaneStavke_;
    bool upisujeNovu_ = false;
    std::int16_t brisanaStavka_ = 0;
    // The leave is numbering the items: its writes append nothing.
    bool numerira_ = false;
    // The current item's values as a text, to tell it from another item under the same number.
    std::string SadrzajStavke() const;
    // The current item as typed, for fitting its type.
    StavkaZaPrilagodbu StavkaIzUnosa() const;
    void OdbijNeizvedivo(const StavkaZaPrilagodbu& s);
    bool CrtezUDizajneru() const;
    void NacrtajKopiju();
    bool SpremiSNacrtom(windows::TEditWindow& designer, const StavkaZaPrilagodbu& s, bool mjere);
    // The system and colour the copy in the designer was drawn in (its profiles are theirs): another station
    // may change the order's while the designer shows.
    std::int32_t nacrtSistem_ = 0, nacrtBoja_ = 0;
    // Draws the model (or an empty box) in the preview.
    void NacrtajModel(windows::ModelProzora& m, bool ima);
    // The preview box without a window.
    void IsprazniPrikaz();
    void NacrtajRoletnu(const windows::ModelProzora& m);
    std::int32_t TrenutniNalog() const;
    std::int16_t TrenutnaStavka() const;
    std::int32_t NajveciBroj() const;
    std::int16_t NajvecaStavkaNaloga() const;
    // Posts a pending change of the header; false when it cannot be.
    bool SpremiZaglavlje();
    // Runs a cutting step under the progress window.
    template <class F> auto SNapretkom(const char* naslov, F&& rad);
    // The product line of a system (WSYSTEM "Proizvodi"), remembered until a register is opened.
    std::int32_t ProizvodiSistema(std::int64_t sistem);
    std::map<std::int64_t, std::int32_t> proizvodi_;
    // The article and type codes the grids show in place of the stored integers.
    ShownCodes sifre_;
};

struct RadniNaloziState {
    TWRadniNalozi* WRadniNalozi = nullptr;
};
extern RadniNaloziState RadniNaloziForm;

// The main menu's opener.
void PrikaziRadneNaloge(fw::Form* sender);

} // namespace orders
