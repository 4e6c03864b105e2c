// Web-service answers through the SOAP envelope and XML reader.
#include "fuzz/fuzzinput.h"
#include "services/soapenvelope.h"

namespace {

// Elements in the tree; every one within the attribute bound.
qsizetype elementsOf(const tavrex::XmlElement &e)
{
    TAVREX_FUZZ_CHECK(e.attributes.size() <= tavrex::xmlMaxAttributes);
    qsizetype n = 1;
    for (const tavrex::XmlElement &c : e.children)
        n += elementsOf(c);
    return n;
}

int depthOf(const tavrex::XmlElement &e)
{
    int deepest = 0;
    for (const tavrex::XmlElement &c : e.children)
        deepest = qMax(deepest, depthOf(c));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = tavrex::fuzz::bytes(data, size);
    const tavrex::SoapResponse response = tavrex::parseSoapEnvelope(xml);
    if (response.valid && !response.fault) {
        // Envelope and Body stand above the payload.
        TAVREX_FUZZ_CHECK(depthOf(response.payload) <= tavrex::xmlMaxDepth - 2);
        response.payload.find(u"return");
        response.payload.child(u"return");
        response.payload.attribute(u"type");
    }
    tavrex::XmlElement root;
    if (tavrex::parseXmlDocument(xml, root)) {
        TAVREX_FUZZ_CHECK(tavrex::xmlWithinBounds(xml));
        TAVREX_FUZZ_CHECK(depthOf(root) <= tavrex::xmlMaxDepth);
        TAVREX_FUZZ_CHECK(elementsOf(root) <= tavrex::xmlMaxElements);
    }
    return 0;
}
