// The program's web addresses and the maker's lines of the about box: constant settings.
#pragma once

// The Palm application's download: a ZIP archive on the maker's web server.
inline constexpr char g_downloadAddress[] =
    "https://www.daubrix.example/Files/Daubrx-PRO_HiRes.zip";

// The store page that sells the Palm application: purchase action, referring partner,
// the store's site and the product in its catalogue.
inline constexpr char g_purchaseAddress[] =
    "https://store.example/index.cfm?fuseaction=store.addItem&PartnerREF=DAUBRIX"
    "&siteid=1027&prodID=15095";

// The maker's web address as the about box shows it: a host name without a scheme.
inline constexpr char g_makerAddress[] = "www.daubrix.example";

// The about box's one-line legal notice.
inline constexpr char g_legalNotice[] = "(C) 2004 Daubrix";
