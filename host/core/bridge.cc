/*
 * Answers the page's requests: Handle reduces the path to a route name, decodes the "n" argument
 * once, and compares the route with fixed names until one matches. Results become plain text:
 * actions give "true" or "false", reads give their data or "", and lists give JSON or "ERR". Other
 * routes are offered to the device routes, and one they do not handle gets "". The recovery store,
 * the backups and the devices share one configuration store.
 */
#include "core/bridge.h"

#include "core/arg_decode.h"
#include "core/device_routes.h"
#include "core/identity.h"

namespace zav::core {

namespace {

const char* Bool(bool ok) { return ok ? "true" : "false"; }

// The one place a store's failure becomes its reply; the cause goes to the log.
const char* Reply(std::string_view route, const Status& status) {
  return Bool(LogFailure(route, status));
}

}  // namespace

// Members are initialised in the order the class declares them, so config_ must stay declared
// ahead of the three that receive it.
Bridge::Bridge(platform::Platform& platform, FileSystem& fs)
    : config_(fs, JoinPath(platform.ConfigDir(), identity::kAppId)),
      store_(platform, config_, fs),
      backups_(platform, config_, fs),
      devices_(std::make_unique<DeviceRoutes>(platform, config_)) {}

// Defined here because deleting through unique_ptr needs the complete DeviceRoutes type, which
// this file includes.
Bridge::~Bridge() = default;

std::string Bridge::Handle(std::string_view path, std::string_view query, std::string_view body) {
  const std::string_view route = RouteName(path);
  // A name that is not UTF-8 becomes "", which every name-taking route refuses.
  const std::string n = DecodeNameArg(query, 'n').value_or("");

  if (route == "ping") return "ok";
  if (route == "chooseFolder") return Bool(store_.ChooseFolder());
  if (route == "rcPut") return Reply(route, store_.Put(n, body));
  // A failed read and an empty stored text both reach the page as "".
  if (route == "rcGet") return store_.Get(n).value_or("");
  if (route == "rcDelete") return Reply(route, store_.Delete(n));
  if (route == "rcList") return store_.ListJson().value_or("ERR");
  if (route == "exportBegin") return Reply(route, store_.ExportBegin(n));
  if (route == "exportAppend") return Reply(route, store_.ExportAppend(body));
  if (route == "exportEnd") return Reply(route, store_.ExportEnd());
  if (route == "exportAbort") {
    // An abort reports no status, so the reply is "true" whatever it found to drop.
    store_.ExportAbort();
    return "true";
  }
  if (route == "exportDigest") return store_.ExportDigestJson(n).value_or("");
  if (route == "bkChooseFolder") return Bool(backups_.ChooseFolder());
  if (route == "bkFolder") return backups_.FolderName();
  if (route == "bkBegin") return Reply(route, backups_.Begin(n));
  if (route == "bkAppend") return Reply(route, backups_.Append(body));
  if (route == "bkEnd") return Reply(route, backups_.End());
  if (route == "bkAbort") {
    backups_.Abort();
    return "true";
  }
  if (route == "bkList") return backups_.ListJson().value_or("ERR");
  if (route == "bkRemove") return Reply(route, backups_.Remove(n));
  if (route == "legacyWrite") return Reply(route, store_.LegacyWrite(body));
  if (route == "legacyRead") return store_.LegacyRead().value_or("");

  std::string reply;
  if (devices_->Handle(route, query, body, &reply)) return reply;
  return "";
}

}  // namespace zav::core
