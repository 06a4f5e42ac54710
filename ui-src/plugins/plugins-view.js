// The plugins page (a card per plugin with run, open-folder and delete) and the run dialog with the plugin's live output.
import { listen } from "../bridge.js";
import { call } from "../call.js";
import { $, el, icon } from "../dom.js";
import { expandConsole, logLine, updateStats } from "../footer.js";
import { Modal } from "../modal.js";
import { ownDialog } from "../own-dialog.js";
import { state } from "../state.js";
import { errorText, now } from "../text.js";
import { toast } from "../toast.js";
import { showView } from "../views.js";

const PLAY = ["M7 4v16l13-8z"];
const DOTS = ["M5 12h.01M12 12h.01M19 12h.01"];
const CHIP = ["M7 7h10v10H7z", "M9 2v3M15 2v3M9 19v3M15 19v3M2 9h3M2 15h3M19 9h3M19 15h3"];

export function openPluginsPage() {
  showView("plugins");
  return renderPluginsView();
}

export function closePluginMenus() {
  for (const menu of document.querySelectorAll(".plugin-dropdown-menu")) menu.classList.add("hidden");
}

export async function renderPluginsView() {
  const body = $("plugins-body");
  body.replaceChildren(el("div", { className: "plugins-loading" }, "Loading plugins..."));
  try {
    state.plugins = await call("plugin_list", { refresh: false });
  } catch (err) {
    body.replaceChildren(el("div", { className: "plugins-error" }, "Failed to load plugins: " + errorText(err)));
    return;
  }
  if (!state.plugins.length) {
    const chip = icon(CHIP, "ico");
    chip.setAttribute("width", "48");
    chip.setAttribute("height", "48");
    body.replaceChildren(
      el(
        "div",
        { className: "plugins-empty" },
        chip,
        el("p", {}, "No plugins installed yet."),
        el("button", { type: "button", className: "btn primary", onclick: () => call("open_plugins_folder").catch(() => {}) }, "Open plugins folder to add one"),
      ),
    );
    return;
  }
  body.replaceChildren(el("div", { className: "plugins-grid" }, state.plugins.map(pluginCard)));
}

function pluginCard(plugin) {
  const name = String(plugin.name ?? "");
  const menu = el(
    "div",
    { className: "plugin-dropdown-menu dropdown-menu hidden" },
    el("button", { type: "button", className: "dropdown-menu-item", onclick: () => { closePluginMenus(); call("plugin_open_folder", { dir: plugin.dir }).catch(() => {}); } }, "Open Folder"),
    el("button", { type: "button", className: "dropdown-menu-item danger", onclick: () => { closePluginMenus(); deletePlugin(plugin); } }, "Delete"),
  );
  const card = el(
    "div",
    { className: "plugin-card", title: "Path: " + String(plugin.dir ?? "") },
    el(
      "div",
      { className: "plugin-card-header" },
      el("span", { className: "plugin-name" }, name),
      plugin.version ? el("span", { className: "plugin-version-badge" }, "v" + String(plugin.version)) : null,
      el("button", { type: "button", className: "btn icon plugin-run-btn", title: "Run Plugin", onclick: () => runPlugin(name) }, icon(PLAY)),
      el(
        "button",
        {
          type: "button",
          className: "btn icon",
          title: "More Actions",
          onclick: (event) => {
            event.stopPropagation();
            const wasHidden = menu.classList.contains("hidden");
            closePluginMenus();
            menu.classList.toggle("hidden", !wasHidden);
          },
        },
        icon(DOTS),
      ),
      menu,
    ),
    el("p", { className: "plugin-desc" }, String(plugin.description || "No description provided.")),
  );
  card.dataset.plugin = name;
  return card;
}

async function deletePlugin(plugin) {
  const name = String(plugin.name ?? "");
  const message = `Are you sure you want to delete the plugin "${name}"? This action will permanently remove its folder from your vault.`;
  if (!(await Modal.confirm("Delete Plugin", message, "Delete"))) return;
  try {
    await call("plugin_delete", { dir: plugin.dir });
  } catch (err) {
    toast("Failed to delete plugin: " + errorText(err), true);
    return;
  }
  toast(`Plugin "${name}" deleted`);
  await renderPluginsView();
  updateStats();
}

export async function refreshPlugins() {
  try {
    state.plugins = await call("plugin_list", { refresh: true });
  } catch {
    return;
  }
  updateStats();
  await renderPluginsView();
  toast(`${state.plugins.length} plugin(s) available`);
}

export async function runPlugin(name) {
  expandConsole(true);
  logLine({ ts: now(), level: "info", source: "plugin", message: `▶ ${name} starting…` });
  const log = el("div", { className: "plugin-run-log" });
  const title = el("span", { className: "plugin-run-title" }, `Running “${name}”…`);
  const spinner = el("span", { className: "plugin-run-spinner" });
  const closeButton = el("button", { type: "button", id: "plugin-run-close", className: "btn primary plugin-run-close", disabled: true }, "Running…");
  let finished = false;
  let unlisten = () => {};
  const dialog = ownDialog({
    className: "plugin-run-modal",
    header: [spinner, title],
    body: el("div", { className: "modal-body plugin-run-body" }, log),
    footer: el("div", { className: "modal-footer" }, closeButton),
    // Escape and the scrim close it only after the run.
    dismiss: () => finished,
    onClose: () => unlisten(),
  });
  closeButton.addEventListener("click", dialog.close);
  const addLine = (text, level) => {
    log.append(el("div", { className: "log-line " + level }, text));
    log.scrollTop = log.scrollHeight;
  };
  try {
    unlisten = await listen("plugin-output", (event) => {
      const payload = event?.payload ?? {};
      if (payload.plugin !== name) return;
      addLine(`[${now()}] ${payload.line ?? ""}`, payload.stream === "stderr" ? "error" : "info");
    });
  } catch {
    unlisten = () => {};
  }
  try {
    const result = await call("plugin_run", { name, note: state.current?.path ?? null });
    const ok = result?.code === 0;
    const line = `■ ${name} exited with code ${result?.code} (${result?.durationMs} ms)`;
    const level = ok ? "info" : "error";
    logLine({ ts: now(), level, source: "plugin", message: line });
    addLine(line, level);
    spinner.replaceWith(el("span", { className: "plugin-run-status" }, ok ? "✓" : "✗"));
    title.textContent = ok ? `“${name}” completed` : `“${name}” failed`;
    dialog.box.classList.add(ok ? "plugin-run-ok" : "plugin-run-error");
  } catch {
    addLine(`■ ${name} failed to run`, "error");
    spinner.remove();
    title.textContent = `✗ “${name}” failed`;
    dialog.box.classList.add("plugin-run-error");
  }
  finished = true;
  closeButton.disabled = false;
  closeButton.textContent = "Close";
  if (!dialog.box.isConnected) unlisten();
}
