#pragma once
// What must hold of the work orders as stored, read straight from the table files of a program folder
// whatever wrote them: every item's copy is its own (made for the item's type, width and height in the
// order's system and colour, and present exactly when the item has a type and a size), no copy hangs on no
// item, the order's total is its items' sum, and "Optimizacija" stands only over the items and copies a run
// was made from. Free of any test framework: the table tests and the work-order walk both use it.

#include "engine/Engine.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ordertables {

namespace detail {

class Tablica {
public:
    Tablica(const std::filesystem::path& root, const std::string& name, const char* folder = "lokal") {
        if (!engine::TableExists(root / folder, name)) return;
        t_ = engine::Table::Open(root / folder, name, engine::OpenMode::Shared);
        for (std::size_t i = 0; i < t_->Fields().size(); ++i)
            index_[t_->Fields()[i].Name] = i;
        auto c = t_->OpenCursor();
        for (c->First(); c->OnRow(); c->Next())
            rows_.push_back(c->Read());
    }
    const std::vector<engine::Row>& Rows() const { return rows_; }
    std::int64_t Int(const engine::Row& r, const std::string& f) const {
        const engine::Value& v = r[index_.at(f)];
        return v.IsInt() ? v.AsInt() : 0;
    }
    double Float(const engine::Row& r, const std::string& f) const {
        const engine::Value& v = r[index_.at(f)];
        return v.IsFloat() ? v.AsFloat() : v.IsInt() ? static_cast<double>(v.AsInt()) : 0.0;
    }
    bool Bool(const engine::Row& r, const std::string& f) const {
        const engine::Value& v = r[index_.at(f)];
        return v.IsBool() && v.AsBool();
    }
    std::string Value(const engine::Row& r, const std::string& f) const {
        const engine::Value& v = r[index_.at(f)];
        if (v.IsInt()) return std::to_string(v.AsInt());
        if (v.IsFloat()) return std::to_string(v.AsFloat());
        return v.IsText() ? v.AsText() : "-";
    }
    // The row's values but the listed fields, as text.
    std::string Text(const engine::Row& r, const std::vector<std::string>& without) const {
        std::ostringstream s;
        for (const auto& [name, i] : index_) {
            bool skip = false;
            for (const std::string& w : without)
                skip = skip || w == name;
            if (skip) continue;
            const engine::Value& v = r[i];
            s << name << '='
              << (v.IsInt()    ? std::to_string(v.AsInt())
                  : v.IsBool() ? (v.AsBool() ? "T" : "F")
                               : "-")
              << ' ';
        }
        return s.str();
    }

private:
    std::unique_ptr<engine::Table> t_;
    std::map<std::string, std::size_t> index_;
    std::vector<engine::Row> rows_;
};

} // namespace detail

// The orders of a folder as stored, and the checks of them.
class StoredOrders {
public:
    explicit StoredOrders(const std::filesystem::path& root)
        : glave_(root, "RADNINAL.DB"), stavke_(root, "STAVKERN.DB"), kopije_(root, "NWINGL.DB"),
          tipovi_(root, "NWINTIP.DB"), okviri_(root, "NWINO.DB"), precke_(root, "NWINP.DB"),
          preckeOkvira_(root, "NWINPO.DB"), sustavi_(root, "WSYSTEM.DB"), optima_(root, "RNOPTIMA.DB"),
          stakla_(root, "RNOPTST.DB"), robe_(root, "SIF_ROBE.DB", "global"),
          wroba_(root, "WROBA.DB", "global"), bojeSustava_(root, "WSYSBOJE.DB") {}

    struct Order {
        std::int64_t Sistem = 0, Boja = 0;
        double Iznos = 0;
        bool Optimizacija = false;
    };
    std::map<std::int64_t, Order> Orders() const {
        std::map<std::int64_t, Order> out;
        for (const engine::Row& r : glave_.Rows())
            out[glave_.Int(r, "Code")] = {glave_.Int(r, "Sistem"), glave_.Int(r, "Boja"),
                                          glave_.Float(r, "Iznos"), glave_.Bool(r, "Optimizacija")};
        return out;
    }

    // The item numbers of the order, in key order.
    std::vector<std::int64_t> Items(std::int64_t rn) const {
        std::vector<std::int64_t> out;
        for (const engine::Row& r : stavke_.Rows())
            if (stavke_.Int(r, "BrojRN") == rn) out.push_back(stavke_.Int(r, "Stavka"));
        return out;
    }

    // What the order's lists are cut from: its system (with the system's constants) and colour, its items and
    // their copies' rows.
    std::string RunInput(std::int64_t rn) const {
        std::ostringstream s;
        const auto o = Orders();
        if (const auto it = o.find(rn); it != o.end()) {
            s << it->second.Sistem << '/' << it->second.Boja << '\n';
            for (const engine::Row& r : sustavi_.Rows())
                if (sustavi_.Int(r, "Code") == it->second.Sistem) s << sustavi_.Text(r, {"Sifra"}) << '\n';
        }
        for (const engine::Row& r : stavke_.Rows())
            if (stavke_.Int(r, "BrojRN") == rn) s << stavke_.Text(r, {"Cijena"}) << '\n';
        for (const engine::Row& k : kopije_.Rows()) {
            if (kopije_.Int(k, "RN") != rn) continue;
            s << kopije_.Text(k, {"Code"}) << '\n';
            for (const detail::Tablica* t : {&okviri_, &precke_, &preckeOkvira_})
                for (const engine::Row& r : t->Rows())
                    if (t->Int(r, "RN") == rn && t->Int(r, "WTip") == kopije_.Int(k, "Code"))
                        s << t->Text(r, {"WTip"}) << '\n';
        }
        return s.str();
    }

    // Every fault of the stored orders, in words; `numbered`: the items of each order are 1..n.
    std::vector<std::string> Faults(bool numbered) const {
        std::vector<std::string> f;
        const auto orders = Orders();
        std::map<std::pair<std::int64_t, std::int64_t>, std::vector<const engine::Row*>> copies;
        for (const engine::Row& k : kopije_.Rows())
            copies[{kopije_.Int(k, "RN"), kopije_.Int(k, "RNS")}].push_back(&k);
        std::map<std::int64_t, double> sums;
        for (const engine::Row& r : stavke_.Rows()) {
            const std::int64_t rn = stavke_.Int(r, "BrojRN"), n = stavke_.Int(r, "Stavka");
            const std::string item = "order " + std::to_string(rn) + " item " + std::to_string(n) + ": ";
            const auto order = orders.find(rn);
            if (order == orders.end()) {
                f.push_back(item + "belongs to no order");
                continue;
            }
            const std::int64_t tip = stavke_.Int(r, "Tip"), w = stavke_.Int(r, "Sirina"),
                               h = stavke_.Int(r, "Visina"), q = stavke_.Int(r, "Kolicina");
            if (q > 0 && w > 0 && h > 0) sums[rn] += static_cast<double>(q) * stavke_.Float(r, "Cijena");
            const auto c = copies.find({rn, n});
            const std::size_t count = c == copies.end() ? 0 : c->second.size();
            const bool wanted = tip != 0 && w > 0 && h > 0;
            if (!wanted) {
                if (count) f.push_back(item + "has a copy without a type or a size");
                if (c != copies.end()) copies.erase(c);
                continue;
            }
            if (count != 1) {
                f.push_back(item + std::to_string(count) + " copies");
                if (c != copies.end()) copies.erase(c);
                continue;
            }
            const engine::Row& k = *c->second.front();
            if (kopije_.Int(k, "MaxRight") != w || kopije_.Int(k, "MaxBottom") != h)
                f.push_back(item + "copy " + std::to_string(kopije_.Int(k, "MaxRight")) + " x " +
                            std::to_string(kopije_.Int(k, "MaxBottom")) + ", item " + std::to_string(w) +
                            " x " + std::to_string(h));
            if (kopije_.Int(k, "Sistem") != order->second.Sistem ||
                kopije_.Int(k, "Boja") != order->second.Boja)
                f.push_back(item + "copy of another system or colour");
            for (const std::string& p : ProfiliDrugeBoje(k))
                f.push_back(item + "copy of colour " + std::to_string(kopije_.Int(k, "Boja")) + " holds " +
                            p);
            if (TypeOf(kopije_.Int(k, "Code")) != tip)
                f.push_back(item + "copy made from type " + std::to_string(TypeOf(kopije_.Int(k, "Code"))) +
                            ", item's type " + std::to_string(tip));
            copies.erase(c);
        }
        for (const auto& [key, rows] : copies)
            f.push_back("order " + std::to_string(key.first) + ": a copy under item " +
                        std::to_string(key.second) + " that no item has");
        for (const auto& [rn, o] : orders) {
            const std::string order = "order " + std::to_string(rn) + ": ";
            // The total is the items' sum in cents, as their prices are.
            if (std::fabs(sums[rn]) < 1e13) sums[rn] = std::round(sums[rn] * 100) / 100;
            if (o.Iznos != sums[rn])
                f.push_back(order + "Iznos " + std::to_string(o.Iznos) + ", items " +
                            std::to_string(sums[rn]));
            if (numbered) {
                const std::vector<std::int64_t> items = Items(rn);
                for (std::size_t i = 0; i < items.size(); ++i)
                    if (items[i] != static_cast<std::int64_t>(i + 1)) {
                        f.push_back(order + "items not numbered 1..n");
                        break;
                    }
            }
        }
        return f;
    }

    // What the order's lists hold while they stand, against its items as stored: every item cut (some
    // profile piece, and its panes in its quantity under its glass article), no piece of an item the order
    // has not, and every pane under an article both article registers hold (the printout lists it there).
    std::vector<std::string> ListFaults(std::int64_t rn) const {
        std::vector<std::string> f;
        const std::string order = "order " + std::to_string(rn) + ", optimised: ";
        std::map<std::int64_t, const engine::Row*> items;
        for (const engine::Row& r : stavke_.Rows())
            if (stavke_.Int(r, "BrojRN") == rn) items[stavke_.Int(r, "Stavka")] = &r;
        std::map<std::int64_t, int> pieces, panes;
        for (const engine::Row& r : optima_.Rows()) {
            if (optima_.Int(r, "RadniNalog") != rn || optima_.Int(r, "Prozor") == 0) continue;
            const std::int64_t n = optima_.Int(r, "Prozor");
            if (!items.count(n))
                f.push_back(order + "a profile piece of item " + std::to_string(n) + ", which it has not");
            ++pieces[n];
        }
        const auto known = [](const detail::Tablica& t, std::int64_t code) {
            for (const engine::Row& r : t.Rows())
                if (t.Int(r, "Code") == code) return true;
            return false;
        };
        for (const engine::Row& r : stakla_.Rows()) {
            if (stakla_.Int(r, "RadniNalog") != rn) continue;
            const std::int64_t n = stakla_.Int(r, "Prozor"), a = stakla_.Int(r, "Artikl");
            const std::string pane = order + "a pane of item " + std::to_string(n);
            const auto it = items.find(n);
            if (it == items.end()) {
                f.push_back(pane + ", which it has not");
                continue;
            }
            ++panes[n];
            if (a != stavke_.Int(*it->second, "Staklo"))
                f.push_back(pane + " under glass " + std::to_string(a) + ", the item's is " +
                            std::to_string(stavke_.Int(*it->second, "Staklo")));
            if (stakla_.Int(r, "Kolicina") != stavke_.Int(*it->second, "Kolicina"))
                f.push_back(pane + " in another quantity than the item's");
            if (!known(robe_, a) || !known(wroba_, a))
                f.push_back(pane + " under glass " + std::to_string(a) +
                            " the article registers do not hold");
        }
        for (const auto& [n, r] : items) {
            if (!pieces[n])
                f.push_back(order + "item " + std::to_string(n) + " has no profile piece on the list");
            if (!panes[n])
                f.push_back(order + "item " + std::to_string(n) + " has no pane on the glass list");
        }
        return f;
    }

    // The catalogue type the copy records (0: none).
    std::int64_t TypeOf(std::int64_t code) const {
        for (const engine::Row& r : tipovi_.Rows())
            if (tipovi_.Int(r, "Code") == code) return tipovi_.Int(r, "Tip");
        return 0;
    }

    // Every row of the order's own tables as text, for "nothing changed".
    std::string Image(std::int64_t rn) const {
        std::ostringstream s;
        for (const engine::Row& r : glave_.Rows())
            if (glave_.Int(r, "Code") == rn) s << glave_.Text(r, {"Optimizacija"}) << '\n';
        return s.str() + RunInput(rn);
    }

private:
    detail::Tablica glave_, stavke_, kopije_, tipovi_, okviri_, precke_, preckeOkvira_, sustavi_, optima_,
        stakla_, robe_, wroba_, bojeSustava_;

    // The profiles the copy is cut from that are another colour's in its system (a copy re-coloured only in
    // its header, or drawn in the colour the order had): each "article a of colour c".
    std::vector<std::string> ProfiliDrugeBoje(const engine::Row& k) const {
        const std::int64_t rn = kopije_.Int(k, "RN"), code = kopije_.Int(k, "Code"),
                           sistem = kopije_.Int(k, "Sistem"), boja = kopije_.Int(k, "Boja");
        std::map<std::int64_t, std::int64_t> tudji; // article -> a colour it is a profile of, not the copy's
        std::map<std::int64_t, bool> svoji;
        for (const engine::Row& r : bojeSustava_.Rows()) {
            if (bojeSustava_.Int(r, "Sistem") != sistem) continue;
            for (const char* f : {"Stok", "Vrata", "Okvir", "KlizniOkvir", "Precka"}) {
                const std::int64_t a = bojeSustava_.Int(r, f);
                if (a == 0) continue;
                if (bojeSustava_.Int(r, "Boja") == boja)
                    svoji[a] = true;
                else
                    tudji[a] = bojeSustava_.Int(r, "Boja");
            }
        }
        std::vector<std::int64_t> artikli{kopije_.Int(k, "ArtiklOkvira")};
        for (const auto& [t, polje] :
             {std::pair{&okviri_, "ArtiklOkvira"}, std::pair{&precke_, "ArtiklPrecke"},
              std::pair{&preckeOkvira_, "ArtiklPreckeOkvira"}})
            for (const engine::Row& r : t->Rows())
                if (t->Int(r, "RN") == rn && t->Int(r, "WTip") == code) artikli.push_back(t->Int(r, polje));
        std::vector<std::string> f;
        for (const std::int64_t a : artikli)
            if (tudji.count(a) && !svoji.count(a))
                f.push_back("article " + std::to_string(a) + " of colour " + std::to_string(tudji[a]));
        return f;
    }
};

// Every row of a "Lokal" table as its listed fields ("-" for a null) joined by blanks.
inline std::vector<std::string> RowsOfAll(const std::filesystem::path& root, const std::string& table,
                                          const std::vector<std::string>& fields) {
    const detail::Tablica t(root, table);
    std::vector<std::string> out;
    for (const engine::Row& r : t.Rows()) {
        std::string line;
        for (const std::string& f : fields)
            line += (line.empty() ? "" : " ") + t.Value(r, f);
        out.push_back(line);
    }
    return out;
}

// One item's row, every field ("" when there is no such item).
inline std::string ItemRow(const std::filesystem::path& root, std::int64_t rn, std::int64_t n) {
    const detail::Tablica t(root, "STAVKERN.DB");
    for (const engine::Row& r : t.Rows())
        if (t.Int(r, "BrojRN") == rn && t.Int(r, "Stavka") == n) return t.Text(r, {});
    return {};
}

// Watches "Optimizacija": an order seen optimised keeps the input its run was made from for as long as the
// flag stands, or (`refused`) its lists are refused as out of date.
class RunWatch {
public:
    std::vector<std::string> Check(const std::filesystem::path& root,
                                   const std::function<bool(std::int64_t)>& refused = {}) {
        std::vector<std::string> f;
        const StoredOrders s(root);
        for (const auto& [rn, o] : s.Orders()) {
            if (!o.Optimizacija) {
                inputs_.erase(rn);
                continue;
            }
            // A run stamps what it read: a new stamp is a new run, whatever started it.
            const std::string now = s.RunInput(rn), stamp = Stamp(root, rn);
            const auto it = inputs_.find(rn);
            if (it == inputs_.end() || stamp != stamps_[rn]) {
                inputs_[rn] = now;
                stamps_[rn] = stamp;
            } else if (it->second != now && !(refused && refused(rn)))
                f.push_back("order " + std::to_string(rn) +
                            ": \"Optimizacija\" stands over items or copies changed "
                            "since its run");
            if (refused && !refused(rn))
                for (std::string& l : s.ListFaults(rn))
                    f.push_back(std::move(l));
        }
        return f;
    }

private:
    static std::string Stamp(const std::filesystem::path& root, std::int64_t rn) {
        std::ifstream f(root / "lokal" / ("RNOPTIMA-" + std::to_string(rn) + ".otisak"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::map<std::int64_t, std::string> inputs_, stamps_;
};

} // namespace ordertables
