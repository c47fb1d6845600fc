#pragma once

#include "jet/writer.h"

#include <QString>

// Small clinic databases for the tests: the day list and the reservations, written with the
// project's own writer.
namespace testclinic {

struct ListRow {
    const char* ymd;
    const char* code;
    const char* nm;
    const char* gb2;
    const char* gb4;
    int gb5;
    const char* tme;
    int sw1;
};

struct ReserveRow {
    const char* ymd;
    int tn1;
    const char* tme;
    const char* gb1;
    int gb2;
    const char* code;
    const char* nm;
};

// The columns of the clinic's day-list table `list`.
std::vector<jet::ColumnDef> ListColumns();

void addListTable(jet::MdbWriter& w, const std::vector<ListRow>& rows);
// The columns of the reservation table `reserve`.
std::vector<jet::ColumnDef> ReserveColumns();
void addReserveTable(jet::MdbWriter& w, const std::vector<ReserveRow>& rows);

// A clinic's databases in kovFolder (the Linux folder of C:\Kov): Setup.mdb naming the day
// lists C:\Kov\List<year>.mdb and the reservations C:\Kov\Reserve.mdb, and an empty
// Reserve.mdb. The day list is the test's own.
void writeSetupAndReservations(const QString& kovFolder);

} // namespace testclinic
