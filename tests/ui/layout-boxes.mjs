// Judges element boxes in a page: overlap, clipping by the box that should hold them, gaps, and whether a click at an element's centre reaches it.
// `layoutFaults` runs inside the page and uses nothing from outside its own body,
// so Playwright's evaluate and WebDriver (through its source text) can both send it.

// checks: [{ scope, items, frame, gap, hit, mayHide, whole, minWidth }]
//   scope    selector of the elements each check runs in, one check per match (default: the page)
//   items    selectors of the boxes inside a scope (each may match several)
//   frame    selector of the box the items must stay inside: the scope's own
//            ancestor or descendant of that selector (default: the scope itself);
//            false: items may lie outside it (content of a scrolled pane)
//   inset    the items must stay inside the frame's padding, clear of its border
//   gap      least room in px between two items on one line (default 0: they
//            only must not overlap); items holding one another are not compared
//   hit      a point at each item's centre must land on the item or inside it
//   mayHide  items that may be left out of the layout (display: none)
//   whole    items whose text must show whole, not cut
//   minWidth { selector: px } least width of an item
// Answers a list of faults in words, empty when the layout holds.
export function layoutFaults(checks) {
  const faults = [];
  const label = (node) => {
    if (node.id) return "#" + node.id;
    const cls = typeof node.className === "string" ? node.className : (node.className?.baseVal ?? "");
    const text = (node.textContent ?? "").trim().slice(0, 24);
    return node.tagName.toLowerCase() + (cls ? "." + cls.trim().split(/\s+/).join(".") : "") + (text ? ` "${text}"` : "");
  };
  const round = (r) => `${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}x${Math.round(r.height)}`;
  const EPS = 0.5;
  for (const check of checks) {
    const scopes = check.scope ? [...document.querySelectorAll(check.scope)] : [document.documentElement];
    if (!scopes.length) faults.push(`${check.scope}: not on the page`);
    for (const scope of scopes) {
      const frame = typeof check.frame === "string" ? (scope.closest(check.frame) ?? scope.querySelector(check.frame)) : scope;
      if (!frame) {
        faults.push(`${label(scope)}: no ${check.frame}`);
        continue;
      }
      let fr = frame.getBoundingClientRect();
      if (check.inset) {
        const cs = getComputedStyle(frame);
        const px = (side) => parseFloat(cs[`border${side}Width`]) + parseFloat(cs[`padding${side}`]);
        fr = new DOMRect(fr.left + px("Left"), fr.top + px("Top"), fr.width - px("Left") - px("Right"), fr.height - px("Top") - px("Bottom"));
      }
      const items = [];
      for (const selector of check.items) {
        const found = [...scope.querySelectorAll(selector)];
        if (!found.length && !(check.mayHide ?? []).includes(selector)) faults.push(`${label(scope)}: no ${selector}`);
        for (const node of found) {
          const r = node.getBoundingClientRect();
          if (r.width === 0 && r.height === 0) {
            if (!(check.mayHide ?? []).includes(selector)) faults.push(`${label(node)} is not laid out`);
            continue;
          }
          items.push({ node, r, selector });
        }
      }
      for (const { node, r, selector } of items) {
        if (check.frame === false) {
          // scrolled content: no box holds it
        } else if (r.left < fr.left - EPS || r.right > fr.right + EPS || r.top < fr.top - EPS || r.bottom > fr.bottom + EPS)
          faults.push(`${label(node)} (${round(r)}) spills out of ${label(frame)} (${round(fr)})`);
        else if (r.left < -EPS || r.right > innerWidth + EPS) faults.push(`${label(node)} (${round(r)}) lies outside the window`);
        const least = check.minWidth?.[selector];
        if (least !== undefined && r.width < least) faults.push(`${label(node)} is ${Math.round(r.width)}px wide, less than ${least}px`);
        if ((check.whole ?? []).includes(selector) && node.scrollWidth > node.clientWidth + 1)
          faults.push(`${label(node)} is cut: ${node.clientWidth}px of ${node.scrollWidth}px show`);
        if (check.hit) {
          const x = r.left + r.width / 2;
          const y = r.top + r.height / 2;
          const at = document.elementFromPoint(x, y);
          if (!at || !(at === node || node.contains(at))) faults.push(`a click at the centre of ${label(node)} lands on ${at ? label(at) : "nothing"}`);
        }
      }
      const least = check.gap ?? 0;
      for (let i = 0; i < items.length; i++) {
        for (let j = i + 1; j < items.length; j++) {
          const a = items[i];
          const b = items[j];
          if (a.node.contains(b.node) || b.node.contains(a.node)) continue;
          const sharedHeight = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
          if (sharedHeight <= EPS) continue;
          const apart = Math.max(a.r.left, b.r.left) - Math.min(a.r.right, b.r.right);
          if (apart >= least - EPS) continue;
          if (apart < 0) faults.push(`${label(a.node)} and ${label(b.node)} overlap by ${Math.round(-apart)}px`);
          else faults.push(`${label(a.node)} and ${label(b.node)} are ${Math.round(apart)}px apart, less than ${least}px`);
        }
      }
    }
  }
  return faults;
}

// The note header: the title at least 80px wide, every control in the header,
// none over another, each taking a click at its centre (the subtitle and,
// on narrow screens, the refresh button may be left out).
export const HEADER_CHECK = {
  scope: "#main-header",
  items: ["#note-title", "#note-meta-subtitle", "#btn-save", "#search-box", "#btn-theme", "#btn-toggle-sidebar", "#btn-edit", "#btn-outline", "#btn-graph", "#btn-refresh", "#workspace-switch-btn", "#btn-note-menu"],
  hit: true,
  mayHide: ["#note-meta-subtitle", "#btn-refresh"],
  minWidth: { "#note-title": 80 },
};

// The relative luminance of a computed CSS colour ("rgb(…)" or "rgba(…)"), and
// the contrast ratio of two: 1 for equal colours, 21 for black on white.
export function luminance(css) {
  const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
export const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};
