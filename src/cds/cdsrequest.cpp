/*
 * Turns a CDS Hooks request body into a CdsRequest. readCdsRequest checks the size first, then the
 * bracket nesting with jsonNestingDepth before Qt parses anything, then the hook, the context and
 * the bundles, and stops at the first refusal with a status and a message. readBundle runs for
 * context.draftOrders and then for prefetch.medications, and both append to the same order list,
 * so draft orders come first. Active medications whose status marks them as ended are skipped,
 * while draft entries are kept whatever their status.
 */
#include "cds/cdsrequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace tavrex {

namespace {

// Builds a result that carries only the refusal; its request stays default-constructed, so a
// caller must check status before using it.
CdsReadResult refused(int status, const QString &error)
{
    CdsReadResult r;
    r.status = status;
    r.error = error;
    return r;
}

// The patient's medications that are over do not take part.
bool endedStatus(const QString &status)
{
    // Applied only to prefetch entries (draft false). A missing status reads as an empty string
    // and counts as active.
    return status == QLatin1String("stopped") || status == QLatin1String("cancelled")
        || status == QLatin1String("completed") || status == QLatin1String("entered-in-error");
}

CdsOrder readOrder(const QJsonObject &resource, bool draft)
{
    CdsOrder order;
    order.draft = draft;
    order.id = resource.value(QLatin1String("id")).toString();
    const QJsonObject medication = resource.value(QLatin1String("medicationCodeableConcept")).toObject();
    order.text = medication.value(QLatin1String("text")).toString();
    // Only codings whose code is a JSON string are kept; system and display become empty strings
    // when absent. An order with no usable coding still comes back, with an empty codings list,
    // and can later be reported by its id.
    for (const QJsonValue &c : medication.value(QLatin1String("coding")).toArray()) {
        const QJsonObject coding = c.toObject();
        const QJsonValue code = coding.value(QLatin1String("code"));
        if (!code.isString())
            continue;
        order.codings.append({coding.value(QLatin1String("system")).toString(), code.toString(),
                              coding.value(QLatin1String("display")).toString()});
    }
    return order;
}

// The MedicationRequests of a bundle; false with the error for a bundle of
// the wrong shape or with too many entries.
bool readBundle(const QJsonValue &value, const QString &name, bool draft, QList<CdsOrder> *orders, QString *error)
{
    if (!value.isObject()) {
        *error = name + QStringLiteral(" is not a Bundle");
        return false;
    }
    const QJsonValue entries = value.toObject().value(QLatin1String("entry"));
    // A bundle without entry, or with entry set to null, gives no orders and is accepted.
    if (entries.isUndefined() || entries.isNull())
        return true;
    if (!entries.isArray()) {
        *error = name + QStringLiteral(".entry is not an array");
        return false;
    }
    const QJsonArray list = entries.toArray();
    // The count includes entries of every resource type, so a bundle of 201 entries is refused
    // even when only a few of them are MedicationRequests.
    if (list.size() > cdsMaxOrders) {
        *error = name + QStringLiteral(" holds more than %1 entries").arg(cdsMaxOrders);
        return false;
    }
    for (const QJsonValue &e : list) {
        // An entry that is not an object, or that has no resource, becomes an empty object with an
        // empty resourceType and is skipped.
        const QJsonObject resource = e.toObject().value(QLatin1String("resource")).toObject();
        if (resource.value(QLatin1String("resourceType")).toString() != QLatin1String("MedicationRequest"))
            continue;
        if (!draft && endedStatus(resource.value(QLatin1String("status")).toString()))
            continue;
        orders->append(readOrder(resource, draft));
    }
    return true;
}

} // namespace

// Scans byte by byte and counts brackets outside strings only. Inside a string a backslash makes
// the next byte literal, so \" does not end the string. Closing brackets at depth zero are
// ignored. Example: with limit 2, the text [[[ returns 3 at the third bracket without reading
// further.
int jsonNestingDepth(const QByteArray &json, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

CdsReadResult readCdsRequest(const QByteArray &body, const QString &hook)
{
    // The size is checked first, so an oversized body reaches neither the depth scan nor the
    // parser.
    if (body.size() > cdsMaxBodyBytes)
        return refused(413, QStringLiteral("the body is larger than %1 bytes").arg(cdsMaxBodyBytes));
    // A linear scan refuses deeply nested input before QJsonDocument::fromJson is given it.
    if (jsonNestingDepth(body, cdsMaxDepth) > cdsMaxDepth)
        return refused(400, QStringLiteral("the JSON is nested deeper than %1 levels").arg(cdsMaxDepth));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refused(400, QStringLiteral("not JSON: ") + parseError.errorString());
    if (!doc.isObject())
        return refused(400, QStringLiteral("the body is not a JSON object"));
    const QJsonObject root = doc.object();
    const QJsonValue hookValue = root.value(QLatin1String("hook"));
    if (!hookValue.isString() || hookValue.toString().isEmpty())
        return refused(400, QStringLiteral("hook is missing"));
    // The hook stated in the body must equal the service's own hook; the server passes the service
    // id from the URL path as hook.
    if (hookValue.toString() != hook)
        return refused(400, QStringLiteral("this service answers the hook ") + hook);
    const QJsonValue contextValue = root.value(QLatin1String("context"));
    if (!contextValue.isObject())
        return refused(400, QStringLiteral("context is missing"));
    const QJsonObject context = contextValue.toObject();

    CdsReadResult r;
    r.request.hook = hook;
    r.request.hookInstance = root.value(QLatin1String("hookInstance")).toString();
    const QJsonValue draftOrders = context.value(QLatin1String("draftOrders"));
    // Only an absent draftOrders is caught here. A draftOrders that is present but null is refused
    // by readBundle as not a Bundle, unlike a null prefetch below.
    if (draftOrders.isUndefined())
        return refused(400, QStringLiteral("context.draftOrders is missing"));
    QString error;
    if (!readBundle(draftOrders, QStringLiteral("context.draftOrders"), true, &r.request.orders, &error))
        return refused(400, error);
    if (hook == QLatin1String("order-select")) {
        const QJsonValue selections = context.value(QLatin1String("selections"));
        if (!selections.isArray())
            return refused(400, QStringLiteral("context.selections is missing"));
        // Selections that are not strings are dropped without error; an empty array is accepted.
        for (const QJsonValue &s : selections.toArray())
            if (s.isString())
                r.request.selections << s.toString();
    }
    // Without a prefetch object this value is undefined, so the medications bundle is simply
    // skipped.
    const QJsonValue medications = root.value(QLatin1String("prefetch")).toObject().value(QLatin1String("medications"));
    // A prefetch the record system could not fill comes as null.
    if (!medications.isUndefined() && !medications.isNull()
        && !readBundle(medications, QStringLiteral("prefetch.medications"), false, &r.request.orders, &error))
        return refused(400, error);
    return r;
}

} // namespace tavrex
