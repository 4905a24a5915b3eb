#pragma once

// Tables shared by the dataset tests, in DDL that runs on every driver.

#include "Database.h"
#include "DbTestEnv.h"
#include "Query.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace datasettest {

// Cars: AREG key, text, integer, money, timestamp, logical, memo and binary columns.
inline void createCars(Database &db)
{
    db.execute(QStringLiteral("CREATE TABLE Cars (AREG VARCHAR(10) NOT NULL PRIMARY KEY, AMAKE VARCHAR(30), "
                              "IMILES INTEGER, NCOST NUMERIC(15,2), DBOUGHT TIMESTAMP, LACTIVE VARCHAR(5), "
                              "MNOTES BLOB SUB_TYPE TEXT, GPICTURE BLOB)"));
}

inline void addCar(Database &db, const QString &reg, const QString &make, int miles, double cost,
                   const QDateTime &bought, const QString &active)
{
    db.execute(QStringLiteral("INSERT INTO Cars (AREG, AMAKE, IMILES, NCOST, DBOUGHT, LACTIVE) "
                              "VALUES (:r, :m, :i, :c, :d, :a)"),
               {{QStringLiteral("r"), reg},
                {QStringLiteral("m"), make},
                {QStringLiteral("i"), miles},
                {QStringLiteral("c"), cost},
                {QStringLiteral("d"), bought},
                {QStringLiteral("a"), active}});
}

// Four cars, in registration order: A1 Ford, B2 Audi, C3 ford, D4 Volvo.
inline void fillCars(Database &db)
{
    createCars(db);
    addCar(db, QStringLiteral("A1"), QStringLiteral("Ford"), 1000, 12.34, QDateTime(QDate(2020, 1, 2), QTime(0, 0)),
           QStringLiteral("TRUE"));
    addCar(db, QStringLiteral("B2"), QStringLiteral("Audi"), 2000, 0.1, QDateTime(QDate(2021, 3, 4), QTime(10, 30)),
           QStringLiteral("false"));
    addCar(db, QStringLiteral("C3"), QStringLiteral("ford"), 3000, 1234567890123.45,
           QDateTime(QDate(2022, 5, 6), QTime(0, 0)), QStringLiteral("True"));
    addCar(db, QStringLiteral("D4"), QStringLiteral("Volvo"), 4000, -0.05, QDateTime(QDate(2023, 7, 8), QTime(0, 0)),
           QStringLiteral("FALSE"));
}

// The values of one column over all rows from the first, leaving the dataset at the end.
inline QStringList column(Query &q, const QString &field)
{
    QStringList values;
    q.first();
    while (!q.eof()) {
        values.append(q.fieldByName(field).asString());
        q.next();
    }
    return values;
}

// Rows of the table as "key=value" for one column, ordered by key, read straight from SQL.
inline QStringList stored(Database &db, const QString &table, const QString &key, const QString &columnName)
{
    QStringList rows;
    const ResultSet rs = db.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(key, columnName, table));
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVariant v = rs.rows[i].value(1);
        rows.append(rs.rows[i].value(0).toString() + QLatin1Char('=') + (v.isNull() ? QString() : v.toString()));
    }
    return rows;
}

} // namespace datasettest
