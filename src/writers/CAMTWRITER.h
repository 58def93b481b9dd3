#pragma once
// The camt.053.001.02 document of the whole statement database as a node
// tree: one statement with the earliest opening and the latest closing
// balance, and one entry per row of Transactions by booking date.
#include <memory>

namespace pugi {
class xml_document;
}

class CAMTWRITER
{
  public:
    virtual ~CAMTWRITER() = default;
    // Builds the document and, only when the run completes, puts it in
    // CAMTXML. Without a database that opens it returns and keeps CAMTXML;
    // a failed query throws and keeps it as well.
    virtual void maakbestand();

    // The document of the last completed run; none before one.
    std::shared_ptr<pugi::xml_document> CAMTXML;
};
