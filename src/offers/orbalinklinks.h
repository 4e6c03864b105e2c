#pragma once
// Web addresses of the offers service: its home page (help), the contract
// document of new medical users and the page named in the contract warning.
// Settings of the user section may point them elsewhere.
#include "core/settings.h"

#include <QString>

namespace tavrex {

inline QString orbalinkHomePage()
{
    return readUserString(QStringLiteral("OrbalinkHomePage"), QStringLiteral("https://www.orbalink.hu/"));
}

inline QString orbalinkContractDocument()
{
    return readUserString(QStringLiteral("OrbalinkContractDocument"),
                          QStringLiteral("https://www.orbalink.hu/orvosi-szerzodes.pdf"));
}

} // namespace tavrex
