#pragma once
// The product's addresses and texts that the editor shows or opens. Each is a
// build setting (a CMake cache entry of the same name); these placeholders
// stand in until the product supplies its own.
#ifndef BRV_WEB_SITE
#define BRV_WEB_SITE "https://www.example.com"
#endif
#ifndef BRV_TUTORIALS_PATH
#define BRV_TUTORIALS_PATH "/tutorials_gfx/"
#endif
#ifndef BRV_UPDATE_PATH
#define BRV_UPDATE_PATH "/update.php"
#endif
#ifndef BRV_APPLICATION_CODE
#define BRV_APPLICATION_CODE "brvpedals"
#endif
#ifndef BRV_LEGAL_NOTICE
#define BRV_LEGAL_NOTICE "(c) Brolvane. All rights reserved."
#endif
