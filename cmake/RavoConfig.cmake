# Build-time configuration: keys and built-in addresses never live in a source file.
set(RAVO_SETTINGS_KEY "0a1b2c3d4e5f60718293a4b5c6d7e8f9" CACHE STRING
    "32 lower-case hex characters: the key of encrypted settings values (crp:)")
set(RAVO_CACHE_KEY "9e8d7c6b5a4938271605f4e3d2c1b0a9" CACHE STRING
    "32 lower-case hex characters: the key of the transport's persistent cache")
# Deployment values; the defaults are placeholders under the reserved .invalid domain.
set(RAVO_API_BASE_URLS "https://api1.ravo.invalid;https://api2.ravo.invalid;https://api3.ravo.invalid" CACHE STRING
    "Built-in API base URLs, separated by ';' (used when the settings hold none)")
set(RAVO_SECURE_URL "https://secure.ravo.invalid/0000000000000000000000000000000000000000" CACHE STRING
    "Built-in secure URL: https://<server name>/<sha1 of the pinned certificate>")
# DNS-over-HTTPS providers (JSON form), ';'-separated, each reached by an address literal. The
# demo and the tests point both groups at the service emulator (scripts/build.sh). Only the
# transport (src/superio) is compiled with them.
set(RAVO_DOH_OVERSEAS
    "https://1.0.0.1/dns-query;https://1.1.1.1/dns-query;https://9.9.9.9:5053/dns-query;https://101.101.101.101/dns-query"
    CACHE STRING "DNS-over-HTTPS providers of the overseas group, in the order they are asked")
set(RAVO_DOH_CHINA "https://223.5.5.5/resolve;https://223.6.6.6/resolve" CACHE STRING
    "DNS-over-HTTPS providers of the China group, in the order they are asked")
# Built-in targets of the network test and the diagnosis (outside parties' public addresses),
# used when the service's configuration names none. Only src/controllers is compiled with them.
set(RAVO_NET_PORTAL "https://www.baidu.com/" CACHE STRING
    "Home page of a major domestic portal: the diagnosis fetches and resolves it; the network test pings its host")
set(RAVO_NET_DOMESTIC_DOWNLOAD "https://dldir1.qq.com/weixin/Windows/WeChatSetup.exe" CACHE STRING
    "A large file on a domestic download server (the network test's domestic speed)")
set(RAVO_NET_INTERNATIONAL_DOWNLOAD "https://speed.cloudflare.com/__down?bytes=20971520" CACHE STRING
    "A 20 MiB public download (the network test's international speed, through the app's proxy)")
set(RAVO_BUILD_NUMBER "1" CACHE STRING "Build number reported as the package build")
# Development aid: a regular expression of tool/test/bench folders to leave out of this build tree.
set(RAVO_SKIP "^$" CACHE STRING "Regex of tool, test and bench folders not to build (development only)")
set(RAVO_APP_ID "com.ravo.vpn" CACHE STRING "Application identifier (prefixes the platform channel)")

foreach(key RAVO_SETTINGS_KEY RAVO_CACHE_KEY)
  if(NOT ${key} MATCHES "^[0-9a-f]+$" OR NOT "${${key}}" MATCHES "^................................$")
    message(FATAL_ERROR "${key} must be 32 lower-case hexadecimal characters")
  endif()
endforeach()

# A ';' would split the compile definition: the URLs travel space-separated.
string(REPLACE ";" " " RAVO_API_BASE_URLS_SPACED "${RAVO_API_BASE_URLS}")

# Passed as compile definitions to the modules that link ravo_build_config.
add_library(ravo_build_config INTERFACE)
target_compile_definitions(ravo_build_config INTERFACE
  RAVO_SETTINGS_KEY="${RAVO_SETTINGS_KEY}"
  RAVO_CACHE_KEY="${RAVO_CACHE_KEY}"
  RAVO_API_BASE_URLS="${RAVO_API_BASE_URLS_SPACED}"
  RAVO_SECURE_URL="${RAVO_SECURE_URL}"
  RAVO_APP_ID="${RAVO_APP_ID}"
  RAVO_VERSION="${PROJECT_VERSION}"
  RAVO_BUILD_NUMBER="${RAVO_BUILD_NUMBER}")
