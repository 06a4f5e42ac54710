// The first-run and recovery wizard: a dialog that cannot be dismissed until a vault folder is set.
import { invoke } from "../bridge.js";
import { call } from "../call.js";
import { el, icon } from "../dom.js";
import { logLine } from "../footer.js";
import { ownDialog } from "../own-dialog.js";
import { errorText, now } from "../text.js";
import { toast } from "../toast.js";
import { applyProfile } from "./theme.js";

const FOLDER = ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"];

// Resolves once the vault is set and the profile applied; start-up goes on then.
export function showSetupWizard(status) {
  return new Promise((resolve) => {
    const first = Boolean(status?.firstLaunch);
    const errors = [status?.vaultError, status?.profileError].filter(Boolean).map(String);
    const errorBox = el("div", { className: "setup-error" + (errors.length ? "" : " hidden") }, errors.join("\n"));
    errorBox.style.whiteSpace = "pre-line";
    const showError = (text) => {
      errorBox.textContent = text;
      errorBox.classList.toggle("hidden", !text);
    };
    const input = el("input", { type: "text", value: String(status?.vaultPath ?? ""), className: "setup-path" });
    const browse = el("button", { type: "button", className: "btn subtle", onclick: async () => {
      try {
        const picked = await call("pick_vault_directory");
        if (picked) input.value = String(picked);
      } catch {
        // the notice is shown already
      }
    } }, "Browse folder…");
    const confirm = el("button", { type: "button", className: "btn primary" }, first ? "Create vault" : "Use this folder");
    const dialog = ownDialog({
      className: "setup-modal",
      dismiss: false,
      header: [icon(FOLDER, "ico modal-icon"), el("h3", {}, first ? "Welcome to Kestro" : "Vault unavailable")],
      body: el(
        "div",
        { className: "modal-body" },
        el(
          "p",
          {},
          first
            ? "Choose where Kestro should keep your notes. A vault is a plain folder of markdown files — pick any location you can write to."
            : "Kestro could not open your vault. Fix the folder below or choose another one to continue.",
        ),
        errorBox,
        el("label", { className: "field" }, el("span", {}, "Vault folder"), el("div", { className: "field-row" }, input, browse)),
      ),
      footer: el("div", { className: "modal-footer" }, confirm),
    });
    const submit = async () => {
      const path = input.value.trim();
      if (!path) return showError("Choose a folder for your vault first.");
      confirm.disabled = true;
      try {
        // The folder as checked: spaces around it would make another, relative path.
        const profile = { ...(await invoke("settings_get", {})), vaultPath: path };
        const warning = await invoke("settings_set", { profile });
        if (typeof warning === "string" && warning) toast(warning, true);
        applyProfile(profile);
        dialog.close();
        resolve(profile);
      } catch (err) {
        const text = errorText(err);
        showError(text);
        logLine({ ts: now(), level: "error", source: "setup", message: text });
        confirm.disabled = false;
      }
    };
    confirm.addEventListener("click", submit);
    input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        submit();
      }
    });
    input.focus();
  });
}
