// A budget set built by code in a temporary folder, its five tables open in
// their work areas as the Budgets command leaves them.
#pragma once

#include "core/appstate.h"
#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "datasets/workareas.h"
#include "fixture/tempdir.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tavo::fixture {

// Members are destroyed in reverse order, so `dir` comes first: the tables held by `wa` are
// released before the folder is removed.
struct BudSet {
    TempDir dir;
    fs::path folder;
    AppState st;
    WorkAreas wa;

    BudSet() {
        folder = dir / "bud_data" / "test";
        fs::create_directories(folder);
        // The set name is the folder's path with a slash at its end, while budget_sub_dir is the
        // bare folder name.
        st.budget_set_name = folder.string() + "/";
        st.budget_sub_dir = "test";
        st.work_path = dir / "work_data";
        fs::create_directories(st.work_path);
        for (const char* name : {"abud", "bbud", "cbud", "dbud", "ebud"})
            Table::create(folder / (std::string(name) + ".dbf"), schema_of(name).fields);
        open();
    }

    // Only abud gets an order, by budget key; the child tables stay in record order. The order is
    // built from the open table, so open() must come before setOrder().
    void open() {
        wa.open(area::abud, folder / "abud.dbf");
        wa.setOrder(area::abud, std::make_shared<Order>(wa.at(area::abud), keys::budid()));
        wa.open(area::bbud, folder / "bbud.dbf");
        wa.open(area::cbud, folder / "cbud.dbf");
        wa.open(area::dbud, folder / "dbud.dbf");
        wa.open(area::ebud, folder / "ebud.dbf");
        wa.current = area::abud;
    }

    Table& abud() { return *wa.at(area::abud); }
    Table& bbud() { return *wa.at(area::bbud); }
    Table& cbud() { return *wa.at(area::cbud); }
    Table& dbud() { return *wa.at(area::dbud); }
    Table& ebud() { return *wa.at(area::ebud); }
    // Every name other than the first three ends at ebud, "abud" included, so the budget table has
    // to be reached through abud().
    Table& child(const std::string& name) {
        if (name == "bbud")
            return bbud();
        if (name == "cbud")
            return cbud();
        if (name == "dbud")
            return dbud();
        return ebud();
    }

    // Returns the new record number. budkey() gives a right-justified key, 3 becoming "   3", and
    // is dereferenced unchecked, so `number` must be one that has a key.
    int budget(int number, const std::string& title, int type = 1) {
        Table& t = abud();
        int r = t.appendBlank();
        t.setStr(r, "budid", *budkey(number));
        t.setStr(r, "title1", title);
        t.setNum(r, "entordur", type, 0);
        return r;
    }

    // A child row; `date` as yyyymmdd or "" for none; `tag` goes into a text
    // field of the row so the tests can tell rows apart.
    int row(const std::string& table, int number, const std::string& date, const std::string& tag) {
        Table& t = child(table);
        int r = t.appendBlank();
        // Number 0 makes a row that belongs to no budget, with its key written out here.
        t.setStr(r, "budid", number ? *budkey(number) : std::string("   0"));
        // cbud names its date and text fields differently from the other three child tables; tag()
        // makes the same choice when reading back.
        const char* df = table == "cbud" ? "bdpddate" : "bdopdate";
        if (!date.empty())
            t.setDate(r, df, Date::fromYmd(date));
        t.setStr(r, table == "cbud" ? "bdpdquan" : "bdoptimes", tag);
        return r;
    }
    std::string tag(const std::string& table, int r) {
        return child(table).str(r, table == "cbud" ? "bdpdquan" : "bdoptimes");
    }

    static std::string bytes_of(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Reads the files on disk, not the open tables, so two calls show whether a single byte was
    // written in between.
    std::map<std::string, std::string> bytes() const {
        std::map<std::string, std::string> out;
        for (const char* name : {"abud", "bbud", "cbud", "dbud", "ebud"})
            out[name] = bytes_of(folder / (std::string(name) + ".dbf"));
        return out;
    }
    // Files in the set's folder other than the five tables.
    int strayFiles() const {
        // Zero after a rewrite or a recovery means that no .new.dbf or .old.dbf was left behind.
        int n = 0;
        for (auto& e : fs::directory_iterator(folder)) {
            std::string f = e.path().filename().string();
            if (f != "abud.dbf" && f != "bbud.dbf" && f != "cbud.dbf" && f != "dbud.dbf" && f != "ebud.dbf")
                ++n;
        }
        return n;
    }
};

} // namespace tavo::fixture
