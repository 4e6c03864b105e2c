#pragma once
// SOAP 1.1 envelopes: building a request (RPC/encoded or document/literal)
// and reading a response (the first element of the body, or the fault).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tavrex {

inline constexpr QLatin1StringView SoapEnvelopeNs{"http://schemas.xmlsoap.org/soap/envelope/"};
inline constexpr QLatin1StringView SoapEncodingNs{"http://schemas.xmlsoap.org/soap/encoding/"};
inline constexpr QLatin1StringView XsdNs{"http://www.w3.org/2001/XMLSchema"};
inline constexpr QLatin1StringView XsiNs{"http://www.w3.org/2001/XMLSchema-instance"};

enum class SoapStyle {
    // The operation element in the service namespace, its parts unqualified
    // with xsi:type, encodingStyle SOAP encoding.
    Rpc,
    // The request element in the service namespace, its parts qualified in
    // the same namespace (literal).
    Document,
};

struct SoapParam {
    QString name;
    QString value;
};

struct SoapRequest {
    QString ns;
    QString operation;
    QList<SoapParam> params;
    SoapStyle style = SoapStyle::Document;
};

// UTF-8 text of the whole envelope.
QByteArray buildSoapEnvelope(const SoapRequest &request);

// A parsed element: namespace, local name, its text and its child elements.
struct XmlElement {
    QString ns;
    QString name;
    QString text;
    QList<QPair<QString, QString>> attributes; // local name, value
    QList<XmlElement> children;

    // Value of the attribute with the local name, or empty.
    QString attribute(QStringView localName) const;

    // First child with the local name (any namespace), or nullptr.
    const XmlElement *child(QStringView localName) const;
    // Depth-first search below this element.
    const XmlElement *find(QStringView localName) const;
};

struct SoapResponse {
    bool valid = false;       // a well-formed envelope with a body
    QString parseError;       // why not
    bool fault = false;
    QString faultCode;
    QString faultString;
    XmlElement payload;       // first element inside the body (not for a fault)
};

SoapResponse parseSoapEnvelope(const QByteArray &xml);

// Deepest nesting of elements a document may have (the root is level 1): the
// answers of the services are a few levels deep, and the tree is built and
// torn down recursively.
inline constexpr int xmlMaxDepth = 64;

// Most attributes (namespace declarations included) one element may have, and
// most elements in a document. The answers of the services hold a few dozen
// elements with a handful of attributes each; beyond these bounds a document
// is refused before it is parsed, so that parsing stays linear in its size.
inline constexpr int xmlMaxAttributes = 64;
inline constexpr int xmlMaxElements = 100000;

// Checks the bounds above in one pass over the text, and that it has no
// document type declaration (SOAP messages have none). False with *error when
// the document is to be refused.
bool xmlWithinBounds(const QByteArray &xml, QString *error = nullptr);

// Parses any XML document into its root element; false on malformed input,
// input outside xmlWithinBounds() or nesting deeper than xmlMaxDepth.
bool parseXmlDocument(const QByteArray &xml, XmlElement &root, QString *error = nullptr);

} // namespace tavrex
