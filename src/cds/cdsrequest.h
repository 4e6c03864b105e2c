#pragma once
// Reading a CDS Hooks request body (FHIR R4 JSON) into the medicines it
// names. Nothing here touches the database: a body is checked for size,
// nesting and shape before anything else sees it.
//
//   CdsReadResult r = readCdsRequest(body, QStringLiteral("order-sign"));
//   if (r.status != 200) -> answer r.status with r.error
//   r.request.orders: draft orders, then the patient's active medications
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex {

inline constexpr qsizetype cdsMaxBodyBytes = 1024 * 1024;
inline constexpr int cdsMaxDepth = 64;
inline constexpr int cdsMaxOrders = 200;

struct CdsCoding {
    QString system;
    QString code;
    QString display;
};

// One MedicationRequest of the request.
struct CdsOrder {
    QString id;
    bool draft = true; // false: from prefetch.medications
    QList<CdsCoding> codings;
    QString text;      // medicationCodeableConcept.text
};

struct CdsRequest {
    QString hook;
    QString hookInstance;
    QList<CdsOrder> orders;
    QStringList selections; // "MedicationRequest/<id>" (order-select)
};

struct CdsReadResult {
    int status = 200; // 200, or the HTTP status of the refusal (400, 413)
    QString error;
    CdsRequest request;
};

// The deepest nesting of arrays and objects in a JSON text (brackets inside
// strings do not count), stopping as soon as it passes limit.
int jsonNestingDepth(const QByteArray &json, int limit);

// Reads a request for the service of hook (order-select or order-sign):
// over cdsMaxBodyBytes 413; not JSON, nested deeper than cdsMaxDepth, no
// hook or a different one, no context, no draftOrders (or no selections for
// order-select), more than cdsMaxOrders entries in a bundle: 400.
CdsReadResult readCdsRequest(const QByteArray &body, const QString &hook);

} // namespace tavrex
