#!/usr/bin/env bash
# Installs the build into a staging prefix as `cmake --install` does for users, checks
# what lands there (programs, modules, resources, desktop entries, icons, metainfo) with
# the desktop's own validators, then starts the staged programs and checks that they
# run from the prefix: their resources are read from <prefix>/share/lorimel and the
# installed desktop entries serve them, so they write no launcher entry of their own.
#
#   tests/install/check-install.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lorimel-install.XXXXXX")
stage=$work/stage
pids=()
# Ends the programs this check started (a traced one is the child of its strace).
cleanup() {
  for pid in "${pids[@]}"; do
    kill $(pgrep -P "$pid") "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Waits until the command succeeds, for at most $1 seconds.
wait_for() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    if (($(date +%s) >= limit)); then
      return 1
    fi
    sleep 0.1
  done
}

if ! cmake --install "$build" --prefix "$stage" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

id=com.vornu.lorimel
expected=(
  bin/LorimelApp bin/LorimelInstallManager
  lib/lorimel/LorimelSipAgent.so lib/lorimel/LorimelWebEngine.so lib/lorimel/LorimelLocalStores.so lib/lorimel/LorimelLdapClient.so
  lib/lorimel/LorimelPhoneNumberEngine.so lib/lorimel/LorimelSecretService.so lib/lorimel/LorimelTlsChain.so lib/lorimel/LorimelSimulatedCertificates.so lib/lorimel/LorimelZip.so lib/lorimel/LorimelPipeWire.so lib/lorimel/LorimelMediaEngine.so lib/lorimel/LorimelSoundServer.so
  share/lorimel/Resources/Info.plist share/lorimel/Resources/Localizable.plist
  share/lorimel/Resources/VQX3UICustomisationColorConfiguration.plist
  share/lorimel/Resources/Sounds/ringback.wav share/lorimel/Resources/EraseConfiguration.sh
  share/lorimel/InstallManagerResources/Info.plist
  share/applications/$id.desktop share/applications/$id.installmanager.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/metainfo/$id.metainfo.xml
  share/doc/lorimel/copyright share/doc/lorimel/changelog.gz
  share/man/man1/LorimelApp.1.gz share/man/man1/LorimelInstallManager.1.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
  [[ -f "$stage/$file" ]] || fail "not installed: $file"
done
for program in bin/LorimelApp bin/LorimelInstallManager share/lorimel/Resources/EraseConfiguration.sh; do
  [[ -x "$stage/$program" ]] || fail "not executable: $program"
done
[[ -z "$(find "$stage/share/lorimel" -path '*Icons*' -print -quit)" ]] || fail "the icons are installed with the resources"
if command -v file >/dev/null 2>&1; then
  for size in 16 512; do
    file "$stage/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" ||
      fail "the ${size}x${size} icon has another size"
  done
fi

# The desktop entries start the installed programs.
grep -qx "Exec=$stage/bin/LorimelApp %u" "$stage/share/applications/$id.desktop" ||
  fail "the application's entry does not start the installed program: $(grep ^Exec= "$stage/share/applications/$id.desktop")"
grep -qx "Exec=$stage/bin/LorimelInstallManager %u" "$stage/share/applications/$id.installmanager.desktop" ||
  fail "the install manager's entry does not start the installed program"
grep -qx "Icon=$id" "$stage/share/applications/$id.desktop" || fail "the application's entry names no icon"
grep -q "^Keywords=.*call" "$stage/share/applications/$id.desktop" || fail "the application's entry has no keywords"
for page in LorimelApp LorimelInstallManager; do
  gzip -dc "$stage/share/man/man1/$page.1.gz" | grep -q "^\.TH" || fail "the manual page of $page is not one"
done
desktop-file-validate "$stage/share/applications/$id.desktop" "$stage/share/applications/$id.installmanager.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The staged programs, in a fresh HOME whose desktop has the staged prefix installed.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_DIRS=$stage/share:/usr/share XDG_CURRENT_DESKTOP=X-Generic
export QT_QPA_PLATFORM=offscreen
unset LORIMEL_RESOURCES_DIR LORIMEL_INSTALL_MANAGER_RESOURCES_DIR
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# A runtime folder of its own: the staged programs must not meet another instance of
# this user's (their locks and link sockets live there).
export XDG_RUNTIME_DIR=$HOME/.run
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
traced=()
if command -v strace >/dev/null 2>&1 && strace -f -qq -e trace=none true 2>/dev/null; then
  traced=(strace -f -qq -e trace=openat -e status=successful)
fi

# The install manager registers its scheme at start, through the installed entry: the
# desktop's default handler of the scheme is another program until it does.
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %%u\nMimeType=x-scheme-handler/vornuim;\n' \
  >"$XDG_DATA_HOME/applications/other-handler.desktop"
printf '[Default Applications]\nx-scheme-handler/vornuim=other-handler.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
"${traced[@]}" ${traced:+-o "$work/im.trace"} "$stage/bin/LorimelInstallManager" >"$work/im.log" 2>&1 &
pids+=($!)
registered() { grep -qs "x-scheme-handler/vornuim=$id.installmanager.desktop" "$XDG_CONFIG_HOME/mimeapps.list"; }
if wait_for 30 registered; then
  [[ ! -e "$XDG_DATA_HOME/applications/$id.installmanager.desktop" ]] ||
    fail "the installed install manager wrote a launcher entry of its own"
else
  cat "$work/im.log"
  fail "the staged install manager did not register its scheme"
fi

# The application starts and shows its first window from the installed resources.
"${traced[@]}" ${traced:+-o "$work/app.trace"} "$stage/bin/LorimelApp" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
started() { grep -qs "Demo deployment" "$work/app.log"; }
if ((${#traced[@]})); then
  # The theme is read when the first window is made.
  started() { grep -qs "$stage/share/lorimel/Resources/VQX3UICustomisationColorConfiguration.plist" "$work/app.trace"; }
fi
if wait_for 60 started && kill -0 "$app" 2>/dev/null; then
  if ((${#traced[@]})); then
    grep -q "$stage/share/lorimel/Resources/Info.plist" "$work/app.trace" ||
      fail "the staged application did not read its resources from the prefix"
    grep -q "$stage/share/lorimel/InstallManagerResources/Info.plist" "$work/im.trace" ||
      fail "the staged install manager did not read its resources from the prefix"
  else
    echo "strace cannot trace here: where the resources were read from is not checked"
  fi
  # The windows, the tray and the notifications show the program's own icon, the
  # installed icon theme's (the resources hold no icon of their own).
  icon_chosen() { grep -rqs "The program's icon is the" "$HOME"; }
  wait_for 20 icon_chosen || fail "the staged application chose no icon"
  grep -rqs "The program's icon is the icon theme's $id" "$HOME" ||
    fail "the staged application does not show the installed icon: $(grep -rhs "The program's icon is the" "$HOME" | head -1)"
else
  cat "$work/app.log"
  fail "the staged application did not start"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "The staged installation is complete and starts"
