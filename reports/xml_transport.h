// The XML transport of formulas: XMLio writes the current records of tables as XML elements into
// the transport file of the temporary folder, writes name-map files built from the descriptions
// table, and reads transport files back into the tables, through the one instance "XMLinXMLio" of
// the class "XML" in the thread's class-instance registry.
//
//   XMLio("OUTSTART", "AA15", "1", "devices");   // map from the descriptions, UTF-8, root <devices>
//   XMLio("OUTRECEND", "AA15");                  // the current AA15 record as one element
//   XMLio("OUTSTOP");                            // root end, file closed, opened in the viewer
//
//   XMLio("LOADSTART", "NameMAP_x.xml", file);   // then "LOADNEXT" and "LOADSAVE" until "Er END!"
#pragma once

#include <string>
#include <string_view>

namespace reports {

// op: "MAP", "OUTSTART", "OUTCOMM", "OUTCDATA", "OUTATTR", "OUTREC", "OUTRECEND", "OUTEND", "OUTTAG",
// "OUTTAGEND", "OUTTAGVALEND", "OUTSTOP", "LOADSTART", "LOADNEXT", "LOADSAVE", "LOADSTOP". '' or
// the operation's error text; "Rutime only!" in the editors' test modes.
std::string XMLio(std::string_view op, std::string_view p2, std::string_view p3, std::string_view p4);

// Registers the class "XML" for the class-instance registry and supplies XMLio to the vocabulary
// (supply true), or gives the name back to its placeholder.
void supplyXmlTransport(bool supply);

// An XML element name made of a text: the blank and the ASCII punctuation other than the hyphen,
// the colon and the underscore become underscores, the colon too unless namespaces are kept, and a
// name beginning with a digit gets an underscore in front.
std::string validElementName(std::string_view text, bool keepColons);

} // namespace reports
