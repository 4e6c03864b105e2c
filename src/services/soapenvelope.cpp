/*
 * Builds SOAP 1.1 request envelopes with QXmlStreamWriter and reads responses into a tree of
 * XmlElement values. Reading a response goes in three stages. xmlWithinBounds first scans the raw
 * bytes for the element and attribute bounds and refuses a doctype. parseXmlDocument then feeds
 * the bytes to a QXmlStreamReader in pieces through PieceReader and builds the tree with the
 * recursive readElement. parseSoapEnvelope checks that the root is an Envelope with a Body and
 * takes either the fault or the first body element. The child, attribute and find lookups compare
 * local names only, in any namespace.
 */
#include "services/soapenvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tavrex {

// Namespace declarations made before the Envelope start tag land on the Envelope; the NS1
// declaration made after the Body start tag lands on Body. So for Rpc, the xsd, xsi and SOAP-ENC
// prefixes are visible everywhere, and the operation and any qualified parts use NS1.
QByteArray buildSoapEnvelope(const SoapRequest &request)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(SoapEnvelopeNs, QStringLiteral("SOAP-ENV"));
    if (request.style == SoapStyle::Rpc) {
        w.writeNamespace(XsdNs, QStringLiteral("xsd"));
        w.writeNamespace(XsiNs, QStringLiteral("xsi"));
        w.writeNamespace(SoapEncodingNs, QStringLiteral("SOAP-ENC"));
    }
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Envelope"));
    if (request.style == SoapStyle::Rpc)
        w.writeAttribute(SoapEnvelopeNs, QStringLiteral("encodingStyle"), SoapEncodingNs);
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Body"));
    w.writeNamespace(request.ns, QStringLiteral("NS1"));
    w.writeStartElement(request.ns, request.operation);
    for (const SoapParam &p : request.params) {
        if (request.style == SoapStyle::Rpc) {
            w.writeStartElement(p.name);
            // The value "xsd:string" is plain text, so it depends on the xsd prefix that is
            // declared on the Envelope only in Rpc style.
            w.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("xsd:string"));
        } else {
            w.writeStartElement(request.ns, p.name);
        }
        w.writeCharacters(p.value);
        w.writeEndElement();
    }
    w.writeEndElement(); // operation
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}

const XmlElement *XmlElement::child(QStringView localName) const
{
    for (const XmlElement &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QString XmlElement::attribute(QStringView localName) const
{
    for (const auto &a : attributes)
        if (a.first == localName)
            return a.second;
    return {};
}

// Pre-order search: each child is tested before its own descendants, and a whole earlier subtree
// before a later sibling. The result is the first match in document order below this element,
// never the element itself.
const XmlElement *XmlElement::find(QStringView localName) const
{
    for (const XmlElement &c : children) {
        if (c.name == localName)
            return &c;
        if (const XmlElement *below = c.find(localName))
            return below;
    }
    return nullptr;
}

namespace {

// A reader fed a piece of the document at a time: it then decodes and holds
// only that piece, and hands long text on in parts, instead of keeping the
// whole document as text beside the bytes.
class PieceReader {
public:
    // m_rest is only a view into xml, so the caller's byte array must outlive the reader.
    explicit PieceReader(const QByteArray &xml) : m_rest(xml) {}

    QXmlStreamReader &reader() { return m_reader; }
    // Bytes not given to the reader yet, and at most what it holds.
    qsizetype bytesLeft() const { return m_rest.size() + PieceBytes; }

    // The next token; Invalid at the end of the data or on an error.
    QXmlStreamReader::TokenType next()
    {
        // When the bytes fed so far run out, readNext returns Invalid with
        // PrematureEndOfDocumentError. The next piece of at most PieceBytes is then added and
        // reading resumes. Any other error, or a premature end with nothing left to feed, is
        // returned to the caller. For example, 150 KiB of input is fed as 64, 64 and 22 KiB.
        for (;;) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token != QXmlStreamReader::Invalid
                || m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_rest.isEmpty())
                return token;
            const QByteArrayView piece = m_rest.first(qMin<qsizetype>(m_rest.size(), PieceBytes));
            m_rest = m_rest.sliced(piece.size());
            // fromRawData wraps the piece's bytes without copying them into a new array here.
            m_reader.addData(QByteArray::fromRawData(piece.data(), piece.size()));
        }
    }

    static constexpr qsizetype PieceBytes = 64 * 1024;
    static constexpr qsizetype LongText = 64 * 1024;

private:
    QXmlStreamReader m_reader;
    QByteArrayView m_rest;
};

// Reads the element the reader stands on (StartElement) with everything below
// it; `depth` is its level. Nesting beyond xmlMaxDepth stops the reader with
// an error.
void readElement(PieceReader &in, XmlElement &e, int depth)
{
    QXmlStreamReader &r = in.reader();
    // The check comes before anything is read, so nesting levels 1 to 64 are accepted and a
    // level-65 element is refused. raiseError makes every later next() return Invalid, and callers
    // test hasError.
    if (depth > xmlMaxDepth) {
        r.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(xmlMaxDepth));
        return;
    }
    e.ns = r.namespaceUri().toString();
    e.name = r.name().toString();
    for (const QXmlStreamAttribute &a : r.attributes())
        e.attributes.append({a.name().toString(), a.value().toString()});
    // Each child consumes its own end tag through the recursion, so the EndElement seen here
    // belongs to this element. Invalid and EndDocument also end the loop and leave the error for
    // the caller.
    for (;;) {
        const auto token = in.next();
        if (token == QXmlStreamReader::StartElement) {
            e.children.append(XmlElement{});
            readElement(in, e.children.last(), depth + 1);
            // Stop at once on a child's error so that it unwinds through every level without
            // reading further.
            if (r.hasError())
                return;
        } else if (token == QXmlStreamReader::Characters) {
            // A long text (the answer's document) gets room for the rest of
            // the input at once, which it cannot outgrow (a byte gives at most
            // one character), instead of growing by copies.
            if (e.text.size() + r.text().size() > e.text.capacity() && e.text.size() >= PieceReader::LongText)
                e.text.reserve(e.text.size() + r.text().size() + in.bytesLeft());
            // Example: a text of 70,000 characters at full capacity gets a 10,000-character part
            // while 200,000 bytes are still unread. It then reserves 280,000 characters once.
            e.text += r.text();
        } else if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid
                   || token == QXmlStreamReader::EndDocument) {
            // Drops the spare capacity left by the reserve above, so a finished element keeps only
            // its text.
            e.text.squeeze();
            return;
        }
    }
}

} // namespace

// A byte scan, not a parser. Comments, CDATA sections and processing instructions are skipped to
// their closing marker, and end tags to the next '>'. Every other '<' counts as one element start,
// and each '=' outside quotes in its tag counts as one attribute.
bool xmlWithinBounds(const QByteArray &xml, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArrayView text(xml);
    const qsizetype n = text.size();
    // Everything that ends at a fixed marker: its text is not markup.
    auto skipTo = [&](qsizetype from, QByteArrayView end) {
        const qsizetype at = text.indexOf(end, from);
        // Returns the index just after the marker, or n when the marker is missing, so an
        // unterminated section ends the scan.
        return at < 0 ? n : at + end.size();
    };
    qsizetype elements = 0;
    qsizetype i = 0;
    while (i < n) {
        // Text between tags is jumped over by searching for the next '<'.
        const qsizetype open = text.indexOf('<', i);
        if (open < 0)
            break;
        const QByteArrayView rest = text.sliced(open);
        // "<!--" and "<![CDATA[" are tested before the general "<!", so that only other
        // declarations, such as DOCTYPE or ENTITY, are refused.
        if (rest.startsWith("<!--")) {
            i = skipTo(open + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = skipTo(open + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = skipTo(open + 2, "?>");
        } else if (rest.startsWith("<!")) {
            return refuse(QStringLiteral("a document type declaration is not accepted"));
        } else if (rest.startsWith("</")) {
            i = skipTo(open + 2, ">");
        } else {
            if (++elements > xmlMaxElements)
                return refuse(QStringLiteral("more than %1 elements").arg(xmlMaxElements));
            // A start tag: its attributes are the '=' outside quoted values.
            int attributes = 0;
            // A quote opens a value that only the same quote closes, so '=' and '>' inside values
            // do not count. Example: <a x="1=2" y='>'> counts two attributes and ends at the final
            // '>'. Namespace declarations count too.
            char quote = 0;
            qsizetype k = open + 1;
            for (; k < n; ++k) {
                const char c = text[k];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++attributes > xmlMaxAttributes)
                        return refuse(QStringLiteral("an element with more than %1 attributes").arg(xmlMaxAttributes));
                } else if (c == '>') {
                    break;
                }
            }
            // When no '>' follows, k is n and the outer loop ends.
            i = k + 1;
        }
    }
    return true;
}

// The bounds check runs first, so no tree is built from refused input. Every failure leaves root
// as an empty element.
bool parseXmlDocument(const QByteArray &xml, XmlElement &root, QString *error)
{
    QString refusal;
    if (!xmlWithinBounds(xml, &refusal)) {
        root = XmlElement{};
        if (error)
            *error = refusal;
        return false;
    }
    PieceReader in(xml);
    const QXmlStreamReader &r = in.reader();
    bool seen = false;
    for (;;) {
        const auto token = in.next();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        // Only the first start element is read as the root. The loop still runs on to EndDocument
        // or Invalid, so an error after the root also fails the parse.
        if (token == QXmlStreamReader::StartElement && !seen) {
            readElement(in, root, 1);
            seen = true;
        }
    }
    // A reader error takes precedence, and "empty document" is reported only when no element
    // started and no error was raised.
    if (r.hasError() || !seen) {
        root = XmlElement{};
        if (error)
            *error = r.hasError() ? r.errorString() : QStringLiteral("empty document");
        return false;
    }
    return true;
}

// valid is set only once an Envelope in the SOAP 1.1 namespace holds a Body in that namespace. An
// empty Body is valid, with neither a fault nor a payload.
SoapResponse parseSoapEnvelope(const QByteArray &xml)
{
    SoapResponse res;
    XmlElement root;
    if (!parseXmlDocument(xml, root, &res.parseError))
        return res;
    if (root.name != QLatin1String("Envelope") || root.ns != SoapEnvelopeNs) {
        res.parseError = QStringLiteral("not a SOAP 1.1 envelope");
        return res;
    }
    const XmlElement *body = nullptr;
    // No break, so with several Body children the last one is used.
    for (const XmlElement &c : root.children)
        if (c.name == QLatin1String("Body") && c.ns == SoapEnvelopeNs)
            body = &c;
    if (!body) {
        res.parseError = QStringLiteral("the envelope has no body");
        return res;
    }
    res.valid = true;
    if (body->children.isEmpty())
        return res;
    const XmlElement &first = body->children.first();
    // Only the first body element is tested for a Fault. Its faultcode and faultstring are found
    // by local name in any namespace and trimmed.
    if (first.name == QLatin1String("Fault") && first.ns == SoapEnvelopeNs) {
        res.fault = true;
        if (const XmlElement *c = first.child(u"faultcode"))
            res.faultCode = c->text.trimmed();
        if (const XmlElement *s = first.child(u"faultstring"))
            res.faultString = s->text.trimmed();
        return res;
    }
    res.payload = first;
    return res;
}

} // namespace tavrex
