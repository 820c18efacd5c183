#!/usr/bin/env bash
# Configures the Google sign-in of the private Drive import: asks for the OAuth client's id and
# secret (a "Desktop app" client of the Google Cloud console, Drive API enabled) and writes them
# to $XDG_CONFIG_HOME/Quorvel/google-oauth.json, readable by you alone. The environment variables
# QUORVEL_GOOGLE_CLIENT_ID and QUORVEL_GOOGLE_CLIENT_SECRET, when set, take precedence.
set -euo pipefail

config="${XDG_CONFIG_HOME:-}"
[[ "$config" == /* ]] || config="$HOME/.config"
folder="$config/Quorvel"
file="$folder/google-oauth.json"

# A JSON string of the text; control characters are refused.
json_string() {
  local text="$1"
  if [[ "$text" =~ [[:cntrl:]] ]]; then
    echo "setup-google-oauth: the value holds a control character" >&2
    exit 1
  fi
  text="${text//\\/\\\\}"
  text="${text//\"/\\\"}"
  printf '"%s"' "$text"
}

trim() {
  local text="$1"
  text="${text#"${text%%[![:space:]]*}"}"
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

read -r -p "Google OAuth client id: " id
id="$(trim "$id")"
if [[ -z "$id" ]]; then
  echo "setup-google-oauth: no client id given; nothing written" >&2
  exit 1
fi
read -r -s -p "Google OAuth client secret (may be empty): " secret
echo
secret="$(trim "$secret")"

umask 077
mkdir -p "$folder"
temporary="$(mktemp "$folder/.google-oauth.XXXXXX")"
trap 'rm -f "$temporary"' EXIT
{
  printf '{"GoogleDriveClientID":%s' "$(json_string "$id")"
  [[ -n "$secret" ]] && printf ',"GoogleDriveClientSecret":%s' "$(json_string "$secret")"
  printf '}\n'
} >"$temporary"
chmod 600 "$temporary"
mv -f "$temporary" "$file"
trap - EXIT
echo "setup-google-oauth: wrote $file"
