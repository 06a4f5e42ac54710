// The settings dialog (General, MCP Access, Help, About) and the release-notes dialog.
import { call } from "../call.js";
import { el, icon } from "../dom.js";
import { Modal } from "../modal.js";
import { openNote } from "../note/note-view.js";
import { ownDialog } from "../own-dialog.js";
import { state } from "../state.js";
import { toast } from "../toast.js";
import { HELP_HTML } from "./help-text.js";
import { generalProfile, LOG_LEVELS, noteCountText, SETTINGS_SECTIONS, THEME_MODES, THEMES } from "./profile.js";
import { applyProfile } from "./theme.js";

const SECTION_ICONS = {
  general: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1"],
  mcp: ["M4 7h16M4 12h16M4 17h10", "M18 15l3 2-3 2"],
  help: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9.1 9a3 3 0 0 1 5.8 1c0 2-3 3-3 3", "M12 17h.01"],
  about: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M12 16v-4M12 8h.01"],
};

const button = (label, className, onclick) => el("button", { type: "button", className: "btn " + className, onclick }, label);
const field = (label, control, ...extra) => el("label", { className: "field" }, el("span", {}, label), control, ...extra);
const select = (options, value) => {
  const node = el("select", {}, options.map((o) => el("option", { value: o }, o)));
  node.value = value;
  return node;
};

export async function openSettings(sectionId = "general") {
  let loaded;
  try {
    loaded = await call("settings_get");
  } catch {
    return;
  }
  const nav = el("nav", { className: "settings-nav" });
  const content = el("div", { className: "settings-content" });
  const footer = el("div", { className: "modal-footer" });
  const dialog = ownDialog({
    className: "settings-modal",
    header: [icon(SECTION_ICONS.general, "ico modal-icon"), el("h3", {}, "Settings")],
    body: el("div", { className: "modal-body settings-body" }, nav, content),
    footer,
  });
  const general = buildGeneral(loaded, dialog);
  const entries = SETTINGS_SECTIONS.map(({ id, label }) => {
    const entry = el("button", { type: "button", className: "settings-nav-item", onclick: () => show(id) }, icon(SECTION_ICONS[id]), el("span", {}, label));
    entry.dataset.section = id;
    return entry;
  });
  nav.append(...entries);
  const show = (id) => {
    for (const entry of entries) entry.classList.toggle("active", entry.dataset.section === id);
    content.replaceChildren();
    footer.replaceChildren();
    if (id === "general") {
      content.append(general.node);
      footer.append(button("Close", "subtle", dialog.close), button("Save", "primary", general.save));
    } else if (id === "mcp") fillMcp(loaded, content, footer, dialog);
    else if (id === "help") {
      const area = el("div", { className: "markdown-body help-body" });
      // eslint-disable-next-line no-unsanitized/property -- fixed help text of the interface
      area.innerHTML = HELP_HTML;
      content.append(area);
      footer.append(
        button("Close", "subtle", dialog.close),
        button("Open full documentation", "primary", () => {
          dialog.close();
          openNote("Kestro/Home.md", { force: true }).catch(() => {});
        }),
      );
    } else {
      content.append(
        el(
          "div",
          { className: "about" },
          el("img", { src: "logo.png", alt: "", className: "about-logo", width: 72, height: 72 }),
          el("h2", {}, "Kestro " + state.appVersion),
          el("p", {}, "A personal note editor for the LLM era."),
          el("p", {}, "Your notes stay yours, as plain markdown."),
          button("View Release Notes", "subtle", () => {
            dialog.close();
            showReleaseNotesModal();
          }),
        ),
      );
      footer.append(button("Close", "subtle", dialog.close));
    }
  };
  show(SETTINGS_SECTIONS.some((s) => s.id === sectionId) ? sectionId : "general");
}

function buildGeneral(loaded, dialog) {
  const vaultPath = el("input", { type: "text", value: String(loaded.vaultPath ?? "") });
  const fontSize = el("input", { type: "number", value: String(loaded.editorFontSize ?? "") });
  const themeMode = select(THEME_MODES, loaded.themeMode || "system");
  const theme = select(THEMES, loaded.theme || THEMES[0]);
  const logLevel = select(LOG_LEVELS, loaded.logLevel || "info");
  const browse = button("Browse folder…", "subtle", async () => {
    try {
      const picked = await call("pick_vault_directory");
      if (picked) vaultPath.value = String(picked);
    } catch {
      // the notice is shown already
    }
  });
  const reveal = button("Reveal in File Explorer", "subtle", () => call("open_vault_folder").catch(() => {}));
  const node = el(
    "div",
    { className: "settings-general" },
    field("Vault path", vaultPath, el("div", { className: "field-actions" }, browse, reveal)),
    field("Editor font size", fontSize),
    field("Appearance", themeMode),
    field("Theme color", theme),
    field("Log level", logLevel),
  );
  const save = async () => {
    const profile = generalProfile(
      loaded,
      { vaultPath: vaultPath.value, editorFontSize: fontSize.value, themeMode: themeMode.value, theme: theme.value, logLevel: logLevel.value },
      state.activeWorkspace,
    );
    let warning;
    try {
      warning = await call("settings_set", { profile });
    } catch {
      return; // the dialog stays open after the notice
    }
    applyProfile(profile);
    if (typeof warning === "string" && warning) toast(warning, true);
    else toast("Settings saved");
    dialog.close();
  };
  return { node, save };
}

async function fillMcp(loaded, content, footer, dialog) {
  content.append(el("p", { className: "muted" }, "Loading workspaces…"));
  footer.append(button("Close", "subtle", dialog.close));
  let workspaces;
  try {
    workspaces = await call("workspace_list");
  } catch {
    workspaces = [];
  }
  if (!content.isConnected || footer.childElementCount !== 1) return; // another section was chosen meanwhile
  const allowed = new Set(loaded.mcpAllowedWorkspaces ?? []);
  const intro = el("p", {});
  intro.innerHTML = "MCP lets external AI tools read and write notes through Kestro's CLI. For your privacy, MCP cannot see <b>any</b> workspace unless you switch it on below.";
  const switches = workspaces.map((ws) => ({ name: String(ws.name), input: el("input", { type: "checkbox", checked: allowed.has(ws.name), className: "switch" }) }));
  const rows = workspaces.length
    ? workspaces.map((ws, i) =>
        el(
          "label",
          { className: "mcp-row" },
          el("span", { className: "mcp-name" }, String(ws.name)),
          el("span", { className: "mcp-count muted" }, noteCountText(ws.noteCount ?? 0)),
          switches[i].input,
        ),
      )
    : [el("p", { className: "muted" }, "No workspaces found.")];
  content.replaceChildren(intro, ...rows);
  footer.append(
    button("Save", "primary", async () => {
      const names = switches.filter((s) => s.input.checked).map((s) => s.name);
      try {
        await call("mcp_set_allowed_workspaces", { names });
      } catch {
        return;
      }
      // Kept in the page's profile too, or the next theme toggle, which sends
      // the whole profile, would store the old list again.
      loaded.mcpAllowedWorkspaces = names;
      if (state.profile) state.profile.mcpAllowedWorkspaces = [...names];
      toast("MCP access updated");
      dialog.close();
    }),
  );
}

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);

export async function showReleaseNotesModal() {
  let notes;
  try {
    const response = await fetch("release-notes.json");
    if (!response.ok) throw new Error("Failed to load release notes");
    notes = await response.json();
  } catch (err) {
    console.error(err);
    await Modal.alert("Release Notes", "<p>Unable to load release notes: " + escapeHtml(err?.message ?? String(err)) + "</p>");
    return;
  }
  const version = escapeHtml(notes.version ?? "");
  // The entries of the embedded release notes are written as HTML.
  const items = (Array.isArray(notes.notes) ? notes.notes : []).map((entry) => "<li>" + String(entry) + "</li>").join("");
  await Modal.alert(
    "Release Notes (v" + String(notes.version ?? "") + ")",
    `<p><b>Release Date:</b> ${escapeHtml(notes.date ?? "")}</p><p>Here are the updates for version <b>${version}</b>:</p><ul>${items}</ul>`,
  );
}
