// RavoVPN smart-mode proxy auto-configuration.
//
// Order of decision for a host:
//   1. the user's own rules: the most specific matching domain wins, and a domain that is in
//      both lists goes direct;
//   2. the built-in list of well-known foreign domains: through the tunnel;
//   3. everything else: direct.
// A rule for a domain covers that host and every host below it. Look-ups walk the host's
// labels against hash tables (one probe per label), so the cost does not grow with the lists.
// Proxied traffic has no DIRECT fallback: a proxied domain must never go around the tunnel.

var PROXY = "SOCKS5 127.0.0.1:${PORT}; SOCKS 127.0.0.1:${PORT}";
var DIRECT = "DIRECT";

var USER_DIRECT = ["ddddd"];
var USER_PROXY = ["ppppp"];

var BUILTIN_PROXY = [
  // Google
  "google.com", "google.com.hk", "google.com.tw", "google.co.jp", "google.co.uk", "google.de",
  "googleapis.com", "googleusercontent.com", "googlevideo.com", "gstatic.com", "ggpht.com",
  "googlesource.com", "googleblog.com", "googledrive.com", "googlemail.com", "gmail.com",
  "goo.gl", "g.co", "g.page", "withgoogle.com", "gvt1.com", "gvt2.com", "gvt3.com",
  "googlesyndication.com", "googleadservices.com", "google-analytics.com",
  "googletagmanager.com", "googletagservices.com", "doubleclick.net", "recaptcha.net",
  "android.com", "chromium.org", "chrome.com", "appspot.com", "blogspot.com", "blogger.com",
  "youtube.com", "youtu.be", "ytimg.com", "youtube-nocookie.com", "youtubei.googleapis.com",
  // Meta
  "facebook.com", "facebook.net", "fb.com", "fb.me", "fbcdn.net", "fbsbx.com", "messenger.com",
  "instagram.com", "cdninstagram.com", "threads.net", "whatsapp.com", "whatsapp.net",
  // X / Twitter
  "twitter.com", "x.com", "twimg.com", "t.co", "tweetdeck.com",
  // Messaging
  "telegram.org", "telegram.me", "t.me", "telesco.pe", "tdesktop.com", "signal.org",
  "discord.com", "discord.gg", "discordapp.com", "discordapp.net", "discord.media",
  "slack.com", "line.me", "line-scdn.net", "naver.jp", "viber.com", "wire.com",
  // Knowledge and communities
  "wikipedia.org", "wikimedia.org", "wikibooks.org", "wikinews.org", "wikiquote.org",
  "wikisource.org", "wiktionary.org", "wikidata.org", "mediawiki.org",
  "reddit.com", "redd.it", "redditmedia.com", "redditstatic.com", "quora.com",
  "medium.com", "substack.com", "tumblr.com", "wordpress.com", "archive.org",
  "pinterest.com", "pinimg.com", "flickr.com", "imgur.com", "v2ex.com", "disqus.com",
  // Code and tools
  "github.com", "githubusercontent.com", "githubassets.com", "github.io", "gitbook.io",
  "dropbox.com", "dropboxusercontent.com", "dropboxapi.com", "mega.nz", "mega.io",
  "duckduckgo.com", "openai.com", "chatgpt.com", "oaistatic.com", "oaiusercontent.com",
  "anthropic.com", "claude.ai", "perplexity.ai", "huggingface.co", "proton.me", "protonmail.com",
  "startpage.com",
  // Video, music and games
  "netflix.com", "netflix.net", "nflxvideo.net", "nflximg.net", "nflxext.com", "nflxso.net",
  "hulu.com", "disneyplus.com", "disney-plus.net", "hbomax.com", "max.com", "primevideo.com",
  "vimeo.com", "vimeocdn.com", "dailymotion.com", "twitch.tv", "ttvnw.net", "jtvnw.net",
  "spotify.com", "spotifycdn.com", "scdn.co", "soundcloud.com", "sndcdn.com", "pandora.com",
  "tiktok.com", "tiktokcdn.com", "tiktokv.com", "nicovideo.jp", "pixiv.net", "pximg.net",
  "steamcommunity.com", "steampowered.com", "steamstatic.com",
  // News
  "nytimes.com", "nyt.com", "wsj.com", "bloomberg.com", "reuters.com", "ft.com",
  "economist.com", "theguardian.com", "washingtonpost.com", "bbc.com", "bbc.co.uk", "bbci.co.uk",
  "cnn.com", "voanews.com", "rfa.org", "dw.com", "apnews.com", "theinitium.com", "rfi.fr",
  "nikkei.com", "time.com", "theatlantic.com", "newyorker.com"
];

function normalizeRule(rule) {
  var d = String(rule).toLowerCase();
  var scheme = d.indexOf("://");
  if (scheme >= 0) d = d.substring(scheme + 3);
  var end = d.search(/[\/?#]/);
  if (end >= 0) d = d.substring(0, end);
  var at = d.lastIndexOf("@");
  if (at >= 0) d = d.substring(at + 1);
  var colon = d.indexOf(":");
  if (colon >= 0) d = d.substring(0, colon);
  while (d.charAt(0) === "." || d.charAt(0) === "*") d = d.substring(1);
  while (d.charAt(d.length - 1) === ".") d = d.substring(0, d.length - 1);
  return d;
}

// Keys carry a leading dot so that no domain collides with an object's own properties.
function makeTable(list) {
  var table = {};
  for (var i = 0; i < list.length; i++) {
    var d = normalizeRule(list[i]);
    if (d.length > 0) table["." + d] = true;
  }
  return table;
}

var USER_DIRECT_TABLE = makeTable(USER_DIRECT);
var USER_PROXY_TABLE = makeTable(USER_PROXY);
var BUILTIN_PROXY_TABLE = makeTable(BUILTIN_PROXY);
var HAS = Object.prototype.hasOwnProperty;

function isAddressLiteral(host) {
  return host.indexOf(":") >= 0 || /^[0-9]+(\.[0-9]+){3}$/.test(host);
}

// The names a rule may match for this host: the host itself and, for a name, every domain
// above it ("a.b.example.com", "b.example.com", "example.com", "com").
function suffixes(host) {
  var names = [host];
  if (isAddressLiteral(host)) return names;
  var dot = host.indexOf(".");
  while (dot >= 0) {
    host = host.substring(dot + 1);
    names.push(host);
    dot = host.indexOf(".");
  }
  return names;
}

function FindProxyForURL(url, host) {
  host = String(host).toLowerCase();
  if (host.charAt(0) === "[") host = host.substring(1, host.length - 1);
  while (host.charAt(host.length - 1) === ".") host = host.substring(0, host.length - 1);
  var names = suffixes(host);
  var i;
  for (i = 0; i < names.length; i++) {
    var key = "." + names[i];
    if (HAS.call(USER_DIRECT_TABLE, key)) return DIRECT;
    if (HAS.call(USER_PROXY_TABLE, key)) return PROXY;
  }
  for (i = 0; i < names.length; i++) {
    if (HAS.call(BUILTIN_PROXY_TABLE, "." + names[i])) return PROXY;
  }
  return DIRECT;
}
